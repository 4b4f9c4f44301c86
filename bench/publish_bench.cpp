// Publishing benchmark: makes (once, then reuses) a set of photo-like
// pictures of 4000 x 3000 with EXIF and IPTC, publishes them with the
// engine at 800-pixel pictures and 120-pixel thumbnails, and prints the
// rate and the peak memory.
//
//   publish_bench [--data DIR] [--album DIR] [--count N]

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "AppFolders.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "Publisher.h"
#include "SysInfo.h"
#include "SysUtils.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A little-endian EXIF block: IFD0 with make, model, date and a
// description, as cameras write them.
std::vector<uint8_t> exifBlock(int index)
{
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::vector<std::pair<uint16_t, std::string>> tags = {
        {0x010E, "Holiday picture number " + std::to_string(index)},
        {0x010F, "Benchmark Camera Works"},
        {0x0110, "BC-4000"},
        {0x0132, "2024:07:14 15:26:38"},
    };
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t dataStart = 8 + 2 + uint32_t(tags.size()) * 12 + 4;
    uint32_t offset = dataStart;
    put16(uint16_t(tags.size()));
    for (const auto& [tag, text] : tags) {
        put16(tag);
        put16(2);  // ASCII
        put32(uint32_t(text.size() + 1));
        put32(offset);
        offset += uint32_t(text.size() + 1);
    }
    put32(0);
    for (const auto& t : tags) {
        b.insert(b.end(), t.second.begin(), t.second.end());
        b.push_back(0);
    }
    return b;
}

// A landscape with sky, hills, grass texture and noise: enough detail that
// the JPEG is as large and as slow to decode as a camera's.
void makePicture(const std::string& path, int index)
{
    std::mt19937 rng(uint32_t(index) * 7919u + 17u);
    std::uniform_int_distribution<int> noise(-18, 18);
    const double phase = index * 0.37;
    TBitmap bmp;
    bmp.Allocate(kWidth, kHeight, 3);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bmp.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            const double hill = kHeight * (0.55 + 0.08 * std::sin(x * 0.0021 + phase) + 0.03 * std::sin(x * 0.013));
            int r, g, bl;
            if (y < hill) {
                r = 90 + y * 80 / kHeight;
                g = 140 + y * 60 / kHeight;
                bl = 230 - y * 40 / kHeight;
            } else {
                const double t = std::sin(x * 0.05 + y * 0.09) * std::sin(x * 0.011 - y * 0.03);
                r = 60 + int(40 * t);
                g = 120 + int(50 * t) + (y - int(hill)) * 40 / kHeight;
                bl = 40 + int(20 * t);
            }
            const int n = noise(rng);
            row[3 * x] = uint8_t(std::clamp(r + n, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(g + n, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(bl + n, 0, 255));
        }
    }
    TPictureMeta meta;
    meta.Markers.push_back(TJpegMarker{0xE1, exifBlock(index)});
    meta.IPTC.Add(2, 120, "Picture " + std::to_string(index));
    meta.IPTC.Add(2, 25, "landscape");
    meta.IPTC.Add(2, 25, "benchmark");
    meta.IPTC.Add(2, 15, "Holiday");
    meta.IPTC.SetModified(true);
    WriteFileBytes(path, JpegCodec().Encode(bmp, meta));
}

std::vector<std::string> ensurePictures(const std::string& folder, int count)
{
    QDir().mkpath(QString::fromStdString(folder));
    std::vector<std::string> paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + Format("/photo_%03d.jpg", i));
        if (!FileExists(paths.back()))
            missing.push_back(i);
    }
    if (!missing.empty()) {
        std::printf("making %zu pictures of %dx%d in %s\n", missing.size(), kWidth, kHeight, folder.c_str());
        std::fflush(stdout);
        // Made in a child process, so the peak memory printed is that of
        // publishing alone.
        const pid_t child = ::fork();
        if (child < 0)
            RaiseLastOSError();
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw Exception("making the pictures failed");
            return paths;
        }
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
            pool.emplace_back([&] {
                for (size_t k = next++; k < missing.size(); k = next++)
                    makePicture(paths[size_t(missing[k])], missing[k]);
            });
        }
        for (auto& t : pool)
            t.join();
        std::_Exit(0);
    }
    return paths;
}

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

std::string argValue(const QStringList& args, const QString& name, const std::string& fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toStdString() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::string data = argValue(args, "--data", std::string(VA_PROGRAM_FOLDER) + "/bench-data");
    const std::string album = argValue(args, "--album", QDir::tempPath().toStdString() + "/va-bench-album");
    const int count = std::stoi(argValue(args, "--count", "60"));

    ProgramFolder = std::string(VA_PROGRAM_FOLDER) + "/";
    TempFolder = QDir::tempPath().toStdString() + "/va-bench-tmp/";
    QDir().mkpath(QString::fromStdString(TempFolder));

    BenchHost host;
    host.files = ensurePictures(data, count);
    QDir(QString::fromStdString(album)).removeRecursively();

    TVAProperties props;
    SetProjectDefaults(props, album);
    props.ImageSize = 800;
    props.ThumbSize = 120;
    props.Charset = "utf-8";

    TPublisher publisher(host);
    const auto start = std::chrono::steady_clock::now();
    publisher.Start(props, false, false);
    // The run ends in an event; until then the main thread sleeps (the
    // overload with a time limit ignores WaitForMoreEvents and would spin).
    while (publisher.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!host.error.empty()) {
        std::fprintf(stderr, "publishing failed: %s\n", host.error.c_str());
        return 1;
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("workers %d\n", publisher.ProcessorCount + 1);
    std::printf("pictures %d\n", count);
    std::printf("seconds %.3f\n", seconds);
    std::printf("pictures per second %.2f\n", count / seconds);
    std::printf("peak memory MiB %.1f\n", usage.ru_maxrss / 1024.0);
    std::printf("album %s\n", album.c_str());
    return 0;
}
