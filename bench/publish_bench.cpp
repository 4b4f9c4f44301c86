// Publishing benchmark: makes (once, then reuses) a set of photo-like
// pictures of 4000 x 3000 with EXIF and IPTC, or takes the JPEG photos of a
// folder of one's own, publishes them with the engine at 800-pixel
// pictures and 120-pixel thumbnails, and prints the rate, the processor
// cores kept busy and the peak memory. --list writes the photos published,
// one a line, for other tools to do the same work on.
//
//   publish_bench [--data DIR] [--album DIR] [--count N] [--photos DIR] [--list FILE]

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "AppFolders.h"
#include "BenchPictures.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "MemoryReuse.h"
#include "Publisher.h"
#include "SysInfo.h"
#include "SysUtils.h"

namespace {

class BenchBar : public TProgressBar {
public:
    int Position() const override { return position_; }
    void SetPosition(int p) override { position_ = p; }
    int Max() const override { return max_; }
    void SetMax(int m) override { max_ = m; }

private:
    int position_ = 0, max_ = 0;
};

class BenchHost : public TPublishHost {
public:
    TFileList files;
    std::string error;
    BenchBar bar;
    TFileList ViewFileNames() const override { return files; }
    TProgressBar& ProgressBar() override { return bar; }
    void SetActionsEnabled(bool, bool, bool) override {}
    void SetPaused(bool) override {}
    void SetBusyCursor(bool) override {}
    void ShowNotice(const std::string& text) override { error = text; }
    void ShowError(const std::string& message) override { error = message; }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void ReadProjectFileList() override {}
    void OpenInBrowser(const std::string&) override {}
};

// Processor time of the whole process so far, user and system.
double processorSeconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string argValue(const QStringList& args, const QString& name, const std::string& fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toStdString() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start.
    KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::string data = argValue(args, "--data", std::string(VA_PROGRAM_FOLDER) + "/bench-data");
    const std::string album = argValue(args, "--album", QDir::tempPath().toStdString() + "/va-bench-album");
    const int count = std::stoi(argValue(args, "--count", "60"));

    ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    TempFolder = QDir::tempPath().toStdString() + "/va-bench-tmp/";
    QDir().mkpath(QString::fromStdString(TempFolder));

    const std::string photos = argValue(args, "--photos", "");
    const std::string list = argValue(args, "--list", "");

    BenchHost host;
    if (photos.empty()) {
        host.files = benchpictures::ensurePictures(data, count);
    } else {
        const QDir folder(QString::fromStdString(photos));
        const QStringList names =
            folder.entryList({"*.jpg", "*.jpeg", "*.JPG", "*.JPEG"}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            host.files.push_back(folder.absoluteFilePath(name).toStdString());
        if (host.files.empty()) {
            std::fprintf(stderr, "no JPEG photos in %s\n", photos.c_str());
            return 1;
        }
    }
    if (!list.empty()) {
        std::FILE* out = std::fopen(list.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", list.c_str());
            return 1;
        }
        for (const std::string& file : host.files)
            std::fprintf(out, "%s\n", file.c_str());
        std::fclose(out);
    }
    QDir(QString::fromStdString(album)).removeRecursively();

    TVAProperties props;
    SetProjectDefaults(props, album);
    props.ImageSize = 800;
    props.ThumbSize = 120;
    props.Charset = "utf-8";

    TPublisher publisher(host);
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    publisher.Start(props, false, false);
    // The run ends in an event; until then the main thread sleeps (the
    // overload with a time limit ignores WaitForMoreEvents and would spin).
    while (publisher.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processorSeconds() - cpuBefore;
    if (!host.error.empty()) {
        std::fprintf(stderr, "publishing failed: %s\n", host.error.c_str());
        return 1;
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("workers %d\n", publisher.ProcessorCount + 1);
    std::printf("pictures %zu\n", host.files.size());
    std::printf("seconds %.3f\n", seconds);
    std::printf("pictures per second %.2f\n", double(host.files.size()) / seconds);
    std::printf("cores busy %.2f\n", cpu / seconds);
    std::printf("peak memory MiB %.1f\n", usage.ru_maxrss / 1024.0);
    std::printf("album %s\n", album.c_str());
    return 0;
}
