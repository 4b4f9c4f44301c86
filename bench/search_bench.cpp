// Picture search benchmark: 5,000 small JPEG pictures with search
// information (IPTC name, keywords, category) in nested folders, made once
// and reused. Times our search, the main window's Search on the offscreen
// platform (the folder walk, the metadata of every picture, the three
// masks, results listed as they are found), and exiftool doing the same
// filter over the same tree (-r -if on Caption-Abstract, Keywords and
// Category); prints files per second for both and their ratio last.
//
//   search_bench [--data DIR] [--runs N]

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ButtonEdit.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "SearchInfo.h"
#include "SearchTerms.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "XFindTool.h"
#include "ui_uMain.h"
#include "uMain.h"

namespace {

constexpr int kTop = 10;      // folders at the top
constexpr int kNested = 10;   // folders in each of them
constexpr int kPerFolder = 50;
constexpr int kFiles = kTop * kNested * kPerFolder;

// The terms typed in the search pane, and exiftool's filter for the same
// (a tag a picture lacks would fail the whole condition: it stands as an
// empty text; exiftool joins the keywords with ", " as we do).
const TSearchTerms kTerms{"sea", "sky, beach", "trip"};
const char* const kExifToolFilter =
    "($Caption-Abstract // '') =~ /sea/ or ($Keywords // '') =~ /sky, beach/ or ($Category // '') =~ /trip/";

std::string argValue(const QStringList& args, const QString& name, const std::string& fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toStdString() : fallback;
}

// Search information as people give it: most pictures have some, a few
// none; letter case and keyword order vary.
TIPTCList InfoOf(int n)
{
    static const char* const names[] = {"Blue sea at noon", "Sea view", "Old town", "Harbour", "",
                                        "Forest path", "The sea at night", "Market"};
    static const std::vector<std::vector<const char*>> keywords = {
        {"sky", "beach"}, {"beach", "sky"}, {"forest"}, {}, {"city", "night"}, {"sky"}, {"sea", "sky", "beach"}};
    static const char* const categories[] = {"Holiday", "Summer trip", "Work", "", "family", "Trip"};
    TIPTCList list;
    const std::string name = names[n % 8];
    if (!name.empty())
        list.Add(2, 120, name + " " + std::to_string(n));
    for (const char* k : keywords[size_t(n % 7)])
        list.Add(2, 25, k);
    const std::string category = categories[n % 6];
    if (!category.empty())
        list.Add(2, 15, category);
    list.SetModified(true);
    return list;
}

// The tree, made once: a marker file tells a complete one.
void EnsurePictures(const std::string& root)
{
    const std::string done = root + "/complete";
    if (FileExists(done))
        return;
    std::printf("making %d pictures in %s\n", kFiles, root.c_str());
    std::fflush(stdout);
    TBitmap bitmap;
    bitmap.Allocate(48, 32, 3);
    for (size_t i = 0; i < bitmap.Pixels.size(); ++i)
        bitmap.Pixels[i] = uint8_t(i * 7);
    int n = 0;
    for (int top = 0; top < kTop; ++top)
        for (int nested = 0; nested < kNested; ++nested) {
            const std::string folder = root + Format("/place%02d/day%02d", top, nested);
            QDir().mkpath(QString::fromStdString(folder));
            for (int i = 0; i < kPerFolder; ++i, ++n) {
                TPictureMeta meta;
                meta.IPTC = InfoOf(n);
                WriteFileBytes(folder + Format("/img_%04d.jpg", n), JpegCodec().Encode(bitmap, meta));
            }
        }
    WriteFileBytes(done, {});
}

// What a walk went through: the pictures it looked into and the folders,
// the one it started in included.
struct Walked {
    int pictures = 0;
    int folders = 0;
};

// The engine's part alone: the walk, the metadata and the masks.
std::set<std::string> EngineSearch(const std::string& root, Walked* walked = nullptr)
{
    std::set<std::string> found;
    TXFindTool finder;
    finder.OnDirectoryChanged = [&](const std::string&) {
        if (walked)
            ++walked->folders;
    };
    finder.OnFound = [&](const std::string& path, bool isDirectory, double, double, bool&) {
        if (isDirectory)
            return;
        if (walked)
            ++walked->pictures;
        TSearchInfo info;
        ReadSearchInfo(path, info.Name, info.Keywords, info.Category);
        if (SearchInfoMatches(info, kTerms))
            found.insert(path);
    };
    finder.Search(root, {"*.jpg"});
    return found;
}

std::set<std::string> ExifToolSearch(const std::string& root)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {"-q", "-q", "-r", "-ext", "jpg", "-if", kExifToolFilter, "-p", "$Directory/$FileName",
                    QString::fromStdString(root)});
    if (!exiftool.waitForFinished(600000))
        throw Exception("exiftool did not finish");
    std::set<std::string> found;
    for (const QByteArray& line : exiftool.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            found.insert(line.trimmed().toStdString());
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and writes its settings in a scratch home.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        qputenv(name, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::string data = argValue(args, "--data", std::string(VA_PROGRAM_FOLDER) + "/bench-data");
    const int runs = std::max(1, std::stoi(argValue(args, "--runs", "5")));
    const std::string root = data + "/search";
    EnsurePictures(root);

    // Warm the file cache for both sides alike.
    Walked walked;
    const std::set<std::string> expected = EngineSearch(root, &walked);

    QElapsedTimer clock;
    double engineBest = 1e9;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        EngineSearch(root);
        engineBest = std::min(engineBest, double(clock.nsecsElapsed()) / 1e9);
    }

    TVanteloAlbum window;
    window.show();
    Ui::TVanteloAlbum& ui = window.UI();
    ui.eSCaption->setText(QString::fromStdString(kTerms.Name));
    ui.eSWords->setText(QString::fromStdString(kTerms.Keywords));
    ui.eSCategory->setText(QString::fromStdString(kTerms.Category));
    ui.eSFolder->setText(QString::fromStdString(root));
    double windowBest = 1e9;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        ui.aSearch->trigger();
        windowBest = std::min(windowBest, double(clock.nsecsElapsed()) / 1e9);
    }
    std::set<std::string> shown;
    for (int i = 0; i < ui.enmvSearch->ImageCount(); ++i)
        shown.insert(ui.enmvSearch->ImageFileName(i).toStdString());

    clock.start();
    const std::set<std::string> peer = ExifToolSearch(root);
    const double exiftoolSeconds = double(clock.nsecsElapsed()) / 1e9;

    std::printf("searched %s: %d pictures in %d folders; found: %zu (window %zu, exiftool %zu)\n", root.c_str(),
                walked.pictures, walked.folders, expected.size(), shown.size(), peer.size());
    if (shown != expected || peer != expected) {
        std::printf("the searches disagree\n");
        return 1;
    }
    const double pictures = walked.pictures;
    std::printf("engine walk (best of %d): %.3f s, %.0f files/s\n", runs, engineBest, pictures / engineBest);
    std::printf("our search, window (best of %d): %.3f s, %.0f files/s\n", runs, windowBest, pictures / windowBest);
    std::printf("exiftool -r -if: %.3f s, %.0f files/s\n", exiftoolSeconds, pictures / exiftoolSeconds);
    std::printf("ratio (our search / exiftool): %.1f\n", exiftoolSeconds / windowBest);
    return 0;
}
