// Thumbnail view benchmark: fills a shown project view (113 x 113 cells)
// with 2,000 entries of 12-megapixel JPEGs (a few dozen files, repeated;
// made once and reused) and prints the time until the view is filled, the
// time until every visible thumbnail is painted, and the longest stall of
// the GUI thread's event loop while thumbnails load, then the same while
// the view is paged through to its end. Beside each stall it prints the
// longest stretch of the GUI thread's own work (its processor time between
// two turns of the event loop), which a busy machine does not lengthen:
// the goals are stalls under 50 ms and own work under 16 ms, one frame.
//
//   thumbview_bench [--data DIR] [--files N] [--items N]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#include "BenchPictures.h"
#include "MemoryReuse.h"
#include "ThumbnailView.h"

namespace {

// Measures the gaps between the ticks of a 1 ms timer: how long the event
// loop was kept from serving it. The GUI thread's own processor time in
// each gap tells the window's work apart from waiting for a processor on
// a busy machine.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            if (now - last_ > longest_) {
                longest_ = now - last_;
                longestCpu_ = cpu - lastCpu_;
            }
            busiest_ = std::max(busiest_, cpu - lastCpu_);
            last_ = now;
            lastCpu_ = cpu;
        });
    }
    void Start()
    {
        longest_ = longestCpu_ = busiest_ = 0;
        clock_.start();
        last_ = 0;
        lastCpu_ = ThreadCpuNs();
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    // The longest gap, in milliseconds, and the GUI thread's processor time
    // within it.
    double LongestMs() const { return double(longest_) / 1e6; }
    double LongestCpuMs() const { return double(longestCpu_) / 1e6; }
    // The most processor time the GUI thread spent between two ticks.
    double BusiestMs() const { return double(busiest_) / 1e6; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec t {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastCpu_ = 0;
    qint64 longest_ = 0;
    qint64 longestCpu_ = 0;
    qint64 busiest_ = 0;
};

// Notes that the watched widget was painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(bool& painted) : painted_(painted) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    bool& painted_;
};

// Runs the event loop until the condition holds (checked every
// millisecond) or the time is up; false on time-out.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return condition();
}

std::string argValue(const QStringList& args, const QString& name, const std::string& fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toStdString() : fallback;
}

double Ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start.
    KeepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const std::string data = argValue(args, "--data", std::string(VA_PROGRAM_FOLDER) + "/bench-data");
    const int fileCount = std::stoi(argValue(args, "--files", "36"));
    const int itemCount = std::stoi(argValue(args, "--items", "2000"));
    // Made before the application object: the maker forks.
    const std::vector<std::string> files = benchpictures::ensurePictures(data, fileCount);

    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TThumbnailView(&window);
    layout->addWidget(view);
    view->SetThumbSize(113, 113);
    // A line of text below the view, as the main window has its status bar:
    // the window's first painting, with the text system's start-up, is over
    // before the project loads, as it is in the program.
    auto* status = new QLabel(QStringLiteral("Ready"), &window);
    layout->addWidget(status);
    bool statusPainted = false;
    PaintWatch watch(statusPainted);
    status->installEventFilter(&watch);

    // The main window's caption handler, and a note of every item painted
    // with its thumbnail.
    QSet<int> paintedWithThumbnail;
    bool painted = false;
    QObject::connect(view, &TThumbnailView::BeforeImageDraw, view, [&](int idx) {
        painted = true;
        int w = 0, h = 0, depth = 0;
        if (view->ImageOriginalInfo(idx, w, h, depth))
            view->SetImageInfoText(idx, QString("%1x%2x%3bit").arg(w).arg(h).arg(depth));
        if (view->ImageThumbnailReady(idx))
            paintedWithThumbnail.insert(idx);
    });
    window.show();
    RunUntil([&] { return window.isVisible() && view->width() > 0 && statusPainted; }, 5000);

    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < itemCount; ++i) {
        const QString path = QString::fromStdString(files[size_t(i) % files.size()]);
        const int idx = view->AppendImage(path);
        view->SetImageTopText(idx, QString::number(idx));
        view->SetImageBottomText(idx, QFileInfo(path).fileName(), QColor(0xD0, 0xEF, 0xEF));
    }
    const double appendMs = Ms(clock);

    stalls.Start();
    painted = false;
    RunUntil([&] { return painted; }, 10000);
    const double filledMs = Ms(clock);
    auto allVisiblePainted = [&] {
        const QList<int> visible = view->VisibleImages();
        return !visible.isEmpty() &&
               std::all_of(visible.begin(), visible.end(), [&](int idx) { return paintedWithThumbnail.contains(idx); });
    };
    const bool visibleDone = RunUntil(allVisiblePainted, 120000);
    const double visibleMs = Ms(clock);
    const int visibleCount = int(view->VisibleImages().size());
    // The rest of the loading: the thumbnails around the visible ones.
    RunUntil([&] { return !view->Loading(); }, 120000);
    const double settledMs = Ms(clock);
    stalls.Stop();
    const double loadStallMs = stalls.LongestMs();
    const double loadStallCpuMs = stalls.LongestCpuMs();
    const double loadBusiestMs = stalls.BusiestMs();

    // Paging to the end, a page per step, each step once its visible
    // thumbnails are painted.
    stalls.Start();
    QElapsedTimer paging;
    paging.start();
    int pages = 0;
    QScrollBar* bar = view->verticalScrollBar();
    bool pagingDone = true;
    while (bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        ++pages;
        pagingDone = RunUntil(allVisiblePainted, 120000) && pagingDone;
    }
    const double pagingMs = Ms(paging);
    stalls.Stop();
    const double pagingStallMs = stalls.LongestMs();
    const double pagingStallCpuMs = stalls.LongestCpuMs();
    const double pagingBusiestMs = stalls.BusiestMs();

    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("files %d of 4000x3000, items %d, view %dx%d, %d visible\n", int(files.size()), itemCount,
                view->viewport()->width(), view->viewport()->height(), visibleCount);
    std::printf("appending the items ms %.1f\n", appendMs);
    std::printf("view filled ms %.1f\n", filledMs);
    std::printf("visible thumbnails painted ms %.1f%s\n", visibleMs, visibleDone ? "" : " (timed out)");
    std::printf("loading settled ms %.1f\n", settledMs);
    std::printf("longest stall while loading ms %.1f (the GUI thread working %.1f of it)\n", loadStallMs,
                loadStallCpuMs);
    std::printf("longest stretch of the GUI thread's own work while loading ms %.1f\n", loadBusiestMs);
    std::printf("paging %d pages ms %.1f (%.1f per page)%s\n", pages, pagingMs, pages ? pagingMs / pages : 0.0,
                pagingDone ? "" : " (timed out)");
    std::printf("longest stall while paging ms %.1f (the GUI thread working %.1f of it)\n", pagingStallMs,
                pagingStallCpuMs);
    std::printf("longest stretch of the GUI thread's own work while paging ms %.1f\n", pagingBusiestMs);
    std::printf("peak memory MiB %.1f\n", usage.ru_maxrss / 1024.0);
    const bool stallsOk = loadStallMs < 50.0 && pagingStallMs < 50.0;
    const bool workOk = loadBusiestMs < 16.0 && pagingBusiestMs < 16.0;
    const bool ok = visibleDone && pagingDone && stallsOk && workOk;
    std::printf("%s\n", ok ? "stalls under 50 ms, the GUI thread's own work under 16 ms (a frame) at a stretch"
                           : !(visibleDone && pagingDone) ? "FAILED: thumbnails missing"
                           : !stallsOk                   ? "FAILED: a stall of 50 ms or more"
                                                         : "FAILED: the GUI thread worked 16 ms or more at a stretch");
    return ok ? 0 : 1;
}
