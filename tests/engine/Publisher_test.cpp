/*
 * Tests the album publisher and its helpers. The helpers covered are the split of the picture list
 * into consecutive, cost-balanced slices for worker threads, the derivation and de-duplication of
 * published names, and the sizing done by one resize worker. Whole runs are also tested: writing
 * images, thumbnails and pages, clearing into the trash, renaming, stopping and pausing, and
 * refusing runs that would touch a project picture. Each PublishTest case packs a template style
 * into a scratch program folder, fills a fake host's file list, calls TPublisher::Start and pumps
 * the Qt event loop until Busy turns false. The fake host records errors, notices and browser
 * requests, so the tests check what a run reports as well as the files it writes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFolders.h"
#include "GallerySupport.h"
#include "PictureSamples.h"
#include "BrowserOpen.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "PathUtils.h"
#include "Publisher.h"
#include "PublishNames.h"
#include "Resample.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "uResThrd.h"

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// Pumps the Qt event loop in slices of at most 10 ms until done() holds or the deadline passes. On
// timeout it returns silently, so callers assert the condition themselves afterwards. The worker's
// progress step only lands while events are processed (see the worker table test), so a plain
// sleep here would never see the run finish.
void processUntil(const std::function<bool()>& done, int seconds = 60)
{
    // A steady clock is used, so a change of the wall clock during a test neither cuts the wait
    // short nor stretches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Reads the whole file and asks the codec picked from the path, not from the bytes, for the
// picture info; only width and height are returned for comparison with TPictureSize values.
TPictureSize sizeOf(const std::string& path)
{
    const std::string bytes = readFile(path);
    const TPictureInfo info =
        CodecFor(FileTypeOfPath(path)).ReadInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return {info.Width, info.Height};
}

// Every file below a folder with its content, links as their targets.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    // Hidden and System entries are included, so dot files, named pipes and dangling links also
    // appear in the snapshot; a comparison of two snapshots must catch anything a refused run
    // might have left.
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const std::string path = entry.filePath().toStdString();
        // Links are tested first, so a link to a folder, a link loop or a dangling link is
        // recorded by its target and never read. A changed link target therefore shows up as a
        // difference, just as a changed file content or a removed folder does.
        tree[path] = entry.isSymLink() ? "-> " + entry.symLinkTarget().toStdString()
                     : entry.isDir()   ? std::string("folder")
                                       : readFile(path);
    }
    return tree;
}

// A progress bar that only stores what the run sets. The starting max of 100 lets a test see
// whether the run called SetMax at all: an empty project must leave it at 0.
class FakeBar : public TProgressBar {
public:
    int Position() const override { return position; }
    void SetPosition(int p) override { position = p; }
    int Max() const override { return max; }
    void SetMax(int m) override { max = m; }
    int position = 0;
    int max = 100;
};

class FakeHost : public TPublishHost {
public:
    TFileList files;
    FakeBar bar;
    bool start = true, stop = false, pause = false, paused = false;
    // errors, notices and opened collect every message and browser request in call order, so a
    // test can demand exactly one error or no browser opening.
    std::vector<std::string> errors, notices, opened;
    // Counts ReadProjectFileList calls; a full run is expected to ask for the project's file list
    // once.
    int fileListReads = 0;
    std::function<void()> onStep;

    // Returns the list by value, so a test may change files after Start without altering what the
    // run already holds.
    TFileList ViewFileNames() const override { return files; }
    TProgressBar& ProgressBar() override { return bar; }
    void SetActionsEnabled(bool s, bool t, bool p) override
    {
        start = s;
        stop = t;
        pause = p;
    }
    void SetPaused(bool p) override { paused = p; }
    void SetBusyCursor(bool) override {}
    void ShowNotice(const std::string& text) override { notices.push_back(text); }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    // Runs the real Qt event loop, so any wait the publisher does through its host makes the same
    // progress as processUntil.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void ReadProjectFileList() override { ++fileListReads; }
    void OpenInBrowser(const std::string& document) override { opened.push_back(document); }
    // The idle state asserted after runs end for any reason: Start enabled and both Stop and Pause
    // disabled.
    bool Idle() const { return start && !stop && !pause; }
};

// A scratch program folder with a small style, a temporary folder and an
// album folder.
class PublishTest : public gallerysupport::ScratchProgramFolders {
protected:
    // The mini style's templates use only the tags the publisher fills, such as TITLE, SMALIMAGE,
    // THUMBNAIL and NAVIGATION, so page content stays small and predictable. With Rows and Cols at
    // 2 each index page holds four cells: ten pictures give index, index1 and index2.
    void SetUp() override
    {
        ScratchProgramFolders::SetUp();
        // makePictures writes straight into this folder, so it must exist before any test creates
        // pictures.
        ForceDirectories(dir.file("pictures"));
        gallerysupport::packCabinet(ProgramFolder + "styles/mini.cab",
                                    {{"_index.tpl", "<html><#TITLE><table><#SMALIMAGE></table><#NAVIGATION></html>\n"},
                                     {"_smalimage.tpl", "<td><a href=\"<#PICTUREPAGE>\"><img src=\"<#THUMBNAIL>\"></a></td>"},
                                     {"_navigation.tpl", "<a href=\"<#PREV>\">prev</a> <a href=\"<#NEXT>\">next</a>"},
                                     {"_image.tpl", "<html><img src=\"<#IMAGE>\"><#NAVIGATION></html>\n"},
                                     {"_imagenav.tpl", "<a href=\"<#PREV>\">p</a> <a href=\"<#THUMBNAILSPAGE>\">up</a>"}},
                                    dir.file("stylesrc"));
        // UseWidth with SmartResize at sizes 200 and 120 gives pictures 200 wide and thumbnails
        // 120 wide for the small landscape test pictures, which later tests check by width alone.
        props.TargetFolder = dir.file("album");
        props.UseWidth = true;
        props.SmartResize = true;
        props.ThumbSize = 120;
        props.ResizeImages = true;
        props.ImageSize = 200;
        props.StyleName = "mini";
        props.GalleryTitle = "Title";
        props.GalleryName = "Name";
        props.Rows = 2;
        props.Cols = 2;
        props.Charset = "utf-8";
    }

    // Writes count JPEGs named prefix0.jpg, prefix1.jpg and so on, 48 high and 64 to 68 wide by i
    // modulo 5. For example, i = 7 gives a picture 66x48, so neighbouring pictures differ.
    std::vector<std::string> makePictures(int count, const std::string& prefix = "p")
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir.file("pictures/" + prefix + std::to_string(i) + ".jpg"));
            gallerysupport::writeJpeg(paths.back(), 64 + i % 5, 48);
        }
        return paths;
    }

    // Starts a run and waits up to 60 seconds. The ASSERT_FALSE ends only this helper on failure,
    // not the calling test, so callers that go on read whatever the run left behind.
    void publish(TPublisher& publisher, bool rename = false, bool clear = false)
    {
        publisher.Start(props, rename, clear);
        processUntil([&] { return !publisher.Busy(); });
        ASSERT_FALSE(publisher.Busy());
    }

    // album("") yields the album folder itself with a trailing slash, the form the trash and
    // treeOf checks compare against.
    std::string album(const std::string& relative) const { return dir.file("album/" + relative); }

    // A style whose pages are whole HTML, so the gallery checker reads them.
    void usePlainStyle()
    {
        gallerysupport::packCabinet(
            ProgramFolder + "styles/plain.cab",
            {{"_index.tpl", "<!DOCTYPE html>\n<html><head><title><#TITLE></title></head><body><table><#SMALIMAGE>"
                            "</table><#NAVIGATION></body></html>\n"},
             {"_smalimage.tpl", "<td><a href=\"<#PICTUREPAGE>\"><img src=\"<#THUMBNAIL>\" alt=\"t\"></a></td>"},
             {"_navigation.tpl", "<a href=\"<#PREV>\">prev</a> <a href=\"<#NEXT>\">next</a>"},
             {"_image.tpl", "<!DOCTYPE html>\n<html><head><title><#TITLE></title></head><body>"
                            "<img src=\"<#IMAGE>\" alt=\"p\"><#NAVIGATION></body></html>\n"},
             {"_imagenav.tpl", "<a href=\"<#PREV>\">p</a> <a href=\"<#THUMBNAILSPAGE>\">up</a>"}},
            dir.file("plainsrc"));
        // Selecting the style by name is enough, since the cabinet was packed under that name into
        // the program's styles folder.
        props.StyleName = "plain";
    }

    // The gallery checker's verdict on the album folder: every page parses
    // and every link and picture reference names a file of the gallery.
    void expectCheckedGallery()
    {
        // Runs the checker script on the album folder. Its output and error text are streamed into
        // the failure message, so a broken link is named in the test log.
        std::string out, err;
        EXPECT_EQ(testsupport::runProgram(
                      "/usr/bin/python3", {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", album("")},
                      &out, &err),
                  0)
            << out << err;
    }

    FakeHost host;
    // Each test adjusts these settings before it constructs a TPublisher and starts it; SetUp
    // leaves a complete, valid set.
    TVAProperties props;
};

} // namespace

// Slices returns inclusive [first, last] index pairs covering the costs in order, at most n of
// them. Ten equal costs on 3 workers split 3, 4, 3 as {0,2},{3,6},{7,9}. An empty list yields the
// single empty slice {0,-1}.
TEST(PublishSlices, ConsecutiveSlicesOfEqualCost)
{
    using S = std::vector<std::pair<int32_t, int32_t>>;
    using C = std::vector<uint64_t>;
    // Builds count pictures of cost 100 each, so slice sizes depend only on count and n.
    const auto equal = [](int32_t count) { return C(size_t(count), 100); };
    const struct {
        C costs;
        int32_t n;
        S slices;
    } cases[] = {
        {equal(10), 3, {{0, 2}, {3, 6}, {7, 9}}},
        {equal(2), 3, {{0, 0}, {1, 1}}},
        {equal(3), 3, {{0, 0}, {1, 1}, {2, 2}}},
        {equal(0), 3, {{0, -1}}},
        {equal(5), 2, {{0, 2}, {3, 4}}},
        // Two heavy pictures side by side are split among workers; the
        // light ones gather behind them.
        {{900, 900, 100, 100, 100, 100, 100, 100, 100, 100}, 3, {{0, 0}, {1, 1}, {2, 9}}},
        {{100, 100, 100, 100, 100, 100, 1200, 100, 100}, 3, {{0, 5}, {6, 6}, {7, 8}}},
        // One picture heavier than all the others: every other worker still
        // gets pictures.
        {{5000, 1, 1, 1}, 3, {{0, 0}, {1, 2}, {3, 3}}},
        // Costs of 0 count as the least cost.
        {{0, 0, 0, 0}, 2, {{0, 1}, {2, 3}}},
    };
    // The streamed count and worker number name the failing case, since the table rows have no
    // names.
    for (const auto& c : cases)
        EXPECT_EQ(TPublisher::Slices(c.costs, c.n), c.slices) << c.costs.size() << " on " << c.n;

    // Every picture once, in order, every worker busy, and with equal costs
    // no worker with more than one picture over another.
    for (const auto& [count, n] : std::vector<std::pair<int32_t, int32_t>>{{60, 9}, {41, 9}, {8, 9}, {1, 9}, {9, 9}, {100, 1}}) {
        // Property checks over counts below, equal to and far above the worker count, including a
        // single worker with 100 pictures.
        const S slices = TPublisher::Slices(equal(count), n);
        // A worker gets at least one picture whenever there are enough, so 8 pictures on 9 workers
        // give 8 slices of one each.
        EXPECT_EQ(int32_t(slices.size()), std::min(count, n)) << count << " on " << n;
        // smallest starts at count so the first slice's size always lowers it; next tracks where
        // the following slice must begin.
        int32_t next = 0, smallest = count, largest = 0;
        for (const auto& [first, last] : slices) {
            EXPECT_EQ(first, next);
            next = last + 1;
            smallest = std::min(smallest, last - first + 1);
            largest = std::max(largest, last - first + 1);
        }
        EXPECT_EQ(next, count);
        // With equal costs 41 pictures on 9 workers must split into slices of 4 and 5 only, never
        // 3 beside 6.
        EXPECT_LE(largest - smallest, 1) << count << " on " << n;
    }
}

TEST(PublishSlices, CostsFollowSizesAndProgressivePixels)
{
    ScratchDir d;
    // These files hold only repeated bytes, not a real JPEG, so their costs can come from file
    // size alone.
    writeFile(d.file("small.jpg"), std::string(1000, 'x'));
    writeFile(d.file("large.jpg"), std::string(3'000'000, 'x'));
    const uint64_t small = TPublisher::EstimatedCost(d.file("small.jpg"));
    const uint64_t large = TPublisher::EstimatedCost(d.file("large.jpg"));
    EXPECT_GT(large, small);
    // A missing file or one that is no regular file costs less than an
    // empty one, and reading its cost does not wait on it.
    ASSERT_EQ(::mkfifo(d.file("pipe.jpg").c_str(), 0600), 0);
    for (const char* name : {"missing.jpg", "pipe.jpg"}) {
        EXPECT_LT(TPublisher::EstimatedCost(d.file(name)), small) << name;
        // The cost stays above zero even for files that cannot be read.
        EXPECT_GT(TPublisher::EstimatedCost(d.file(name)), 0u) << name;
    }
    // The same picture stored progressive decodes several times slower
    // than its size tells: it must weigh more than a baseline one of
    // about its size.
    const std::string baseline = testsupport::CjpegFile(d, "baseline", testsupport::PhotoLike(1600, 1200), {});
    const std::string progressive = testsupport::CjpegFile(d, "progressive", testsupport::PhotoLike(1600, 1200), {"-progressive"});
    const uint64_t b = TPublisher::EstimatedCost(baseline);
    const uint64_t p = TPublisher::EstimatedCost(progressive);
    EXPECT_GT(p, 2 * b) << b << " " << p;
}

TEST(PublishNames, PublishedNames)
{
    // The published name is the file name alone, even when a folder ends like an extension
    // (/x.png/b.png). An upper-case .JPG comes out as .jpg, a name without a dot stays unchanged,
    // and a name with a space and a hash keeps both.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/IMG_0001.JPG", "IMG_0001.jpg"}, {"/p/a.png.png", "a.jpg.jpg"}, {"/p/holiday.dog.d", "holiday.jpgog.jpg"},
        {"/p/noext", "noext"},               {"/x.png/b.png", "b.jpg"},      {"summer #2.jpg", "summer #2.jpg"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(PublishedName(path), name) << path;

    // Each entry moves into the given folder under its published name. The folder's own .png part
    // is kept, and a relative entry such as d.bmp is handled like a full path.
    TFileList files = {"/a/b.png/c.png", "d.bmp"};
    RedirectFileListToJpg(files, "/album.png/thumbnails");
    EXPECT_EQ(files, (TFileList{"/album.png/thumbnails/c.jpg", "/album.png/thumbnails/d.jpg"}));

    // Pictures sharing a published name: the first keeps it, so does every
    // picture whose name is free (a_2.jpg), the others get the first free
    // numbered name in list order.
    //
    // Names of 255 bytes, the most a file name may have: a numbered one is
    // shortened before its "_2.jpg" to 249 bytes, and a character that the
    // cut would split goes whole. long255(at, character) is such a name with
    // the character at byte at of its stem.
    const std::string kZhe = "\xD0\x96", kEuro = "\xE2\x82\xAC", kRouble = "\xE2\x82\xBD",
                      kCamera = "\xF0\x9F\x93\xB7";
    // aaa(n) is n bytes of 'a', so byte counts in the expected names can be read off directly.
    const auto aaa = [](size_t bytes) { return std::string(bytes, 'a'); };
    // Pads the stem with 'b' to 251 bytes, so the name with ".jpg" is 255. For example,
    // long255(248, kZhe) is 248 a's, the two bytes of kZhe and one 'b'; a numbered copy keeps 249
    // stem bytes, which would end inside kZhe, so kZhe goes and the result is aaa(248) + "_2.jpg".
    const auto long255 = [&](size_t at, const std::string& character) {
        std::string stem = aaa(at) + character;
        return stem + std::string(251 - stem.size(), 'b') + ".jpg";
    };
    // A 255-byte name whose extension ".d" becomes ".jpg": the published
    // name, 257 bytes, is shortened as well, and two that differ only past
    // the cut are told apart by the number.
    const std::string euroD = aaa(250) + kEuro + ".d", roubleD = aaa(250) + kRouble + ".d";
    // In the first run a_2.jpg keeps its own name although it is listed fifth. Free names are
    // therefore reserved before numbering starts, so a.png takes a_3, x/a.jpg takes a_4 and
    // y/a.jpg takes a_5.
    const struct {
        TFileList paths;
        std::vector<std::string> names;
    } runs[] = {
        {{"/p/a.jpg", "/p/a.png", "/x/a.jpg", "/p/a_2.jpg", "/y/a.jpg", "/p/b.gif"},
         {"a.jpg", "a_3.jpg", "a_4.jpg", "a_2.jpg", "a_5.jpg", "b.jpg"}},
        {{"/p/A.JPG", "/p/A.jpg", "/q/A.jpeg"}, {"A.jpg", "A_2.jpg", "A_3.jpg"}},
        {{"/p/noext", "/q/noext", "/p/x.png.png", "/q/x.jpg.jpg"}, {"noext", "noext_2", "x.jpg.jpg", "x.jpg_2.jpg"}},
        {{"/p/same.jpg", "/p/same.jpg"}, {"same.jpg", "same_2.jpg"}},
        {{"/p/c.jpg", "/p/d.png"}, {"c.jpg", "d.jpg"}},
        {{"/p/" + aaa(251) + ".jpg", "/q/" + aaa(251) + ".jpg"}, {aaa(251) + ".jpg", aaa(249) + "_2.jpg"}},
        // A character that ends at the cut stays.
        {{"/p/" + long255(247, kZhe), "/q/" + long255(247, kZhe)},
         {long255(247, kZhe), aaa(247) + kZhe + "_2.jpg"}},
        // The cut falls after the first of two bytes, the second of three,
        // the third of four.
        {{"/p/" + long255(248, kZhe), "/q/" + long255(248, kZhe)}, {long255(248, kZhe), aaa(248) + "_2.jpg"}},
        {{"/p/" + long255(247, kEuro), "/q/" + long255(247, kEuro)}, {long255(247, kEuro), aaa(247) + "_2.jpg"}},
        {{"/p/" + long255(246, kCamera), "/q/" + long255(246, kCamera)},
         {long255(246, kCamera), aaa(246) + "_2.jpg"}},
        {{"/p/" + euroD, "/q/" + roubleD}, {aaa(250) + ".jpg", aaa(249) + "_2.jpg"}},
    };
    // RedirectFileListToJpg must produce the same names as PublishedNames for the same list,
    // including the numbered ones, or pages and files would disagree.
    for (const auto& run : runs) {
        EXPECT_EQ(PublishedNames(run.paths), run.names) << run.paths.front();
        TFileList redirected = run.paths;
        RedirectFileListToJpg(redirected, "/album/images");
        for (size_t i = 0; i < redirected.size(); ++i)
            EXPECT_EQ(redirected[i], "/album/images/" + run.names[i]);
    }
}

// One row of the worker size table: source size, the four sizing switches, and the expected
// picture and thumbnail sizes.
struct SizeCase {
    int srcW, srcH;
    bool smart, useWidth, useHeight, resize;
    TPictureSize picture, thumb;  // picture {0,0}: nothing written to images
};

// ImageSize 800 and ThumbSize 120 here. The numbers show that the thumbnail is scaled from the
// resized picture: 3000x2000 becomes 800x533, and 533*120/800 is 79.95, kept as 79. With resizing
// off, 2000*120/3000 gives 80. SmartResize fits the long side and enlarges small pictures, so
// 400x300 becomes 800x600.
TEST_F(PublishTest, WorkerSizeTable)
{
    const SizeCase cases[] = {
        {3000, 2000, true, false, false, true, {800, 533}, {120, 79}},
        {2000, 3000, true, false, false, true, {533, 800}, {79, 120}},
        {1000, 1000, true, false, false, true, {800, 800}, {120, 120}},
        {400, 300, true, false, false, true, {800, 600}, {120, 90}},
        {2000, 3000, false, true, false, true, {800, 1200}, {120, 180}},
        {2000, 3000, false, true, true, true, {800, 800}, {120, 120}},
        {3000, 2000, true, false, false, false, {0, 0}, {120, 80}},
    };
    for (const auto& c : cases) {
        ScratchDir out;
        QDir().mkpath(QString::fromStdString(out.file("images")));
        QDir().mkpath(QString::fromStdString(out.file("thumbnails")));
        // A space and an upper-case extension in the source name check that the published name
        // "IMG 1.jpg" keeps the space and lowers the extension.
        const std::string src = out.file("IMG 1.JPG");
        gallerysupport::writeJpeg(src, c.srcW, c.srcH);
        TFileList list = {src};
        // The worker is driven directly, without a publisher. FileList points at the local list,
        // which must outlive the thread; WaitFor below joins it before the list goes out of scope.
        TReszeThread worker;
        // The target folder is given with a trailing slash; the worker writes into the images and
        // thumbnails subfolders made above.
        worker.FProps.AlbumSettings.TargetFolder = out.path() + "/";
        worker.FProps.AlbumSettings.SmartResize = c.smart;
        worker.FProps.AlbumSettings.UseWidth = c.useWidth;
        worker.FProps.AlbumSettings.UseHeight = c.useHeight;
        worker.FProps.AlbumSettings.ResizeImages = c.resize;
        worker.FProps.AlbumSettings.ImageSize = 800;
        worker.FProps.AlbumSettings.ThumbSize = 120;
        worker.FProps.FileList = &list;
        // Published names are computed the same way as for the publisher, so the worker writes
        // under the names checked below.
        worker.FProps.PublishedNames = PublishedNames(list);
        worker.FProps.ImagesSubfolder = "images";
        worker.FProps.ThumbnailsSubfolder = "thumbnails";
        // The slice [0, 0] holds the one listed picture.
        worker.FProps.FirstIndex = 0;
        worker.FProps.LastIndex = 0;
        FakeBar bar;
        bar.position = 0;
        worker.FProgressBar = &bar;
        // Resume starts the thread and WaitFor blocks until it ends; a fatal error is read back
        // afterwards instead of being thrown.
        worker.Resume();
        worker.WaitFor();
        QCoreApplication::processEvents();  // the progress step
        ASSERT_FALSE(worker.HasFatalError()) << worker.FatalMessage();
        const std::string where = std::to_string(c.srcW) + "x" + std::to_string(c.srcH);
        if (c.picture.Width)
            EXPECT_EQ(sizeOf(out.file("images/IMG 1.jpg")), c.picture) << where;
        else
            EXPECT_FALSE(fileExists(out.file("images/IMG 1.jpg"))) << where;
        EXPECT_EQ(sizeOf(out.file("thumbnails/IMG 1.jpg")), c.thumb) << where;
        // One finished picture advances the shared bar by one step from 0.
        EXPECT_EQ(bar.position, 1);
    }
}

TEST_F(PublishTest, EmptySliceTouchesNoFile)
{
    TFileList list;
    TReszeThread worker;
    worker.FProps.AlbumSettings.TargetFolder = dir.file("nowhere/");
    worker.FProps.FileList = &list;
    worker.FProps.FirstIndex = 0;
    // LastIndex -1 is the empty slice that Slices yields for an empty list. The worker must then
    // neither fail nor create the target folder.
    worker.FProps.LastIndex = -1;
    worker.Resume();
    worker.WaitFor();
    EXPECT_FALSE(worker.HasFatalError());
    EXPECT_FALSE(fileExists(dir.file("nowhere")));
}

TEST_F(PublishTest, WholeRunWritesPicturesThumbnailsAndPagesAndOpensTheGallery)
{
    host.files = makePictures(10);
    TPublisher publisher(host);
    // ProcessorCount 2 runs three workers, so the ten pictures are spread over several threads.
    publisher.ProcessorCount = 2;
    publish(publisher);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_TRUE(host.Idle());
    // The bar is reset to 0 once the run ends, while its max keeps the picture count set at the
    // start.
    EXPECT_EQ(host.bar.position, 0);
    EXPECT_EQ(host.bar.max, 10);
    for (int i = 0; i < 10; ++i) {
        // Each picture comes out 200 wide, the ImageSize, since UseWidth is set.
        EXPECT_EQ(sizeOf(album("images/p" + std::to_string(i) + ".jpg")).Width, 200);
        EXPECT_TRUE(fileExists(album("thumbnails/p" + std::to_string(i) + ".jpg")));
        EXPECT_TRUE(fileExists(album("p" + std::to_string(i) + ".html")));
    }
    // Ten pictures at four cells per index page need three index pages.
    for (const char* page : {"index.html", "index1.html", "index2.html"})
        EXPECT_TRUE(fileExists(album(page))) << page;
    EXPECT_EQ(host.fileListReads, 1);
    ASSERT_EQ(host.opened.size(), 1u);
    // The browser receives the first index page's path wrapped in double quotes.
    EXPECT_EQ(host.opened[0], "\"" + album("index.html") + "\"");
}

TEST_F(PublishTest, EmptyProjectCompletesWithoutPages)
{
    TPublisher publisher(host);
    publish(publisher);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.Idle());
    // No pictures means a max of 0, no index page, yet the images folder is made and the browser
    // is still asked to open the gallery once.
    EXPECT_EQ(host.bar.max, 0);
    EXPECT_FALSE(fileExists(album("index.html")));
    EXPECT_TRUE(DirectoryExists(album("images")));
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(PublishTest, RenamingNumbersPicturesAndThumbnailsInViewOrder)
{
    host.files = makePictures(3);
    TPublisher publisher(host);
    // With renaming, names are pic_ with a four-digit zero-based view position: p1.jpg becomes
    // pic_0001.jpg, and its page is numbered the same way.
    publish(publisher, true);
    EXPECT_TRUE(host.errors.empty());
    for (const char* sub : {"images/", "thumbnails/"}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(fileExists(album(sub + Format("pic_%.4d.jpg", i)))) << sub << i;
            EXPECT_FALSE(fileExists(album(sub + ("p" + std::to_string(i) + ".jpg")))) << sub << i;
        }
    }
    EXPECT_EQ(sizeOf(album("images/pic_0001.jpg")).Width, 200);
    EXPECT_TRUE(fileExists(album("pic_0002.html")));
}

TEST(PublishRename, NeverLosesAFileWhoseNameIsTaken)
{
    // Traced in order: pic_0001.jpg must become pic_0000.jpg while b.jpg needs the name
    // pic_0001.jpg, pic_0002.jpg keeps its name, and b.jpg is listed twice. The result has four
    // files with contents A, B, C and B: the second listing of b.jpg gets its own copy, and b.jpg
    // itself is gone.
    ScratchDir d;
    // pic_0001.jpg stands at position 0 and its new name is taken by the
    // entry at position 1; two entries share one file.
    writeFile(d.file("pic_0001.jpg"), "A");
    writeFile(d.file("b.jpg"), "B");
    writeFile(d.file("pic_0002.jpg"), "C");
    const std::vector<std::string> oldPaths = {d.file("pic_0001.jpg"), d.file("b.jpg"), d.file("pic_0002.jpg"),
                                               d.file("b.jpg")};
    std::vector<std::string> newPaths;
    for (int i = 0; i < 4; ++i)
        newPaths.push_back(d.file(Format("pic_%.4d.jpg", i)));
    RenameFilesTo(oldPaths, newPaths);
    EXPECT_EQ(readFile(d.file("pic_0000.jpg")), "A");
    EXPECT_EQ(readFile(d.file("pic_0001.jpg")), "B");
    EXPECT_EQ(readFile(d.file("pic_0002.jpg")), "C");
    EXPECT_EQ(readFile(d.file("pic_0003.jpg")), "B");
    EXPECT_FALSE(fileExists(d.file("b.jpg")));
    // Exactly four files remain, so no temporary name used during the renames is left behind.
    EXPECT_EQ(QDir(QString::fromStdString(d.path())).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(PublishTest, RepublishingWithoutClearingKeepsOldFiles)
{
    host.files = makePictures(2);
    ForceDirectories(album(""));
    // A page from an earlier, longer run that this run does not write.
    writeFile(album("index3.html"), "old page");
    TPublisher publisher(host);
    publish(publisher);
    EXPECT_EQ(readFile(album("index3.html")), "old page");
    EXPECT_TRUE(fileExists(album("index.html")));
}

TEST_F(PublishTest, ClearingMovesTheOldAlbumIntoTheTrash)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // The trash is found under XDG_DATA_HOME, so it is pointed into the scratch folder. The
    // variable is restored right after the run, before any assertion can end the test.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
    host.files = makePictures(2);
    ForceDirectories(album(""));
    writeFile(album("index3.html"), "old page");
    TPublisher publisher(host);
    publish(publisher, false, true);
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_FALSE(fileExists(album("index3.html")));
    EXPECT_TRUE(fileExists(album("index.html")));
    // The cleared folder lands in Trash/files under the album folder's own name, with its contents
    // intact.
    EXPECT_EQ(readFile(dir.file("data/Trash/files/album/index3.html")), "old page");
}

// An album folder reached through a symbolic link is the folder the link
// leads to: that folder's content goes to the trash, and the link stays,
// leading to the folder the run makes anew. A clear that fails says so
// and starts nothing, instead of publishing over what it should have
// cleared: so does a folder that cannot be reached, through links that
// lead round in a loop or through a file, even with a trash at hand.
TEST_F(PublishTest, ClearingTakesTheFolderALinkLeadsToAndAFailedClearStartsNothing)
{
    // Each case rebuilds web and data from scratch, so nothing from an earlier case can decide a
    // later one.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    host.files = makePictures(2);
    const std::string real = dir.file("web/real-album");
    const std::string link = dir.file("web/album");
    const struct {
        const char* name;
        std::string targetFolder;
        bool trashCanBeMade;
        bool clears;
        // More links in web: their names and what they hold.
        std::vector<std::pair<std::string, std::string>> links;
    } cases[] = {
        {"ThroughALink", link, true, true, {}},
        {"ThroughALinkWithoutATrash", link, false, false, {}},
        {"WithoutATrash", real, false, false, {}},
        {"ALinkToItself", dir.file("web/loop"), true, false, {{"loop", "loop"}}},
        {"TwoLinksToEachOther", dir.file("web/ping"), true, false, {{"ping", "pong"}, {"pong", "ping"}}},
        {"ThroughAFile", real + "/index.html/album", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // data may be a plain file left by a case without a trash, which removeRecursively does
        // not remove, hence the extra QFile::remove.
        QDir(QString::fromStdString(dir.file("web"))).removeRecursively();
        QDir(QString::fromStdString(dir.file("data"))).removeRecursively();
        QFile::remove(QString::fromStdString(dir.file("data")));
        ForceDirectories(real + "/images");
        // The link is relative, so web/album resolves to web/real-album inside web.
        ASSERT_EQ(::symlink("real-album", link.c_str()), 0);
        // loop points at itself, and ping and pong point at each other; resolving either never
        // ends in a folder.
        for (const auto& [name, target] : c.links)
            ASSERT_EQ(::symlink(target.c_str(), dir.file("web/" + name).c_str()), 0) << name;
        // A photo since removed from the project, still published.
        writeFile(real + "/images/stale.jpg", "stale");
        // Old content in the real folder that a clear must move to the trash, not leave in place
        // or overwrite.
        writeFile(real + "/index.html", "old page");
        // The trash lives in the data folder; a file in its way keeps it
        // from being made.
        if (!c.trashCanBeMade)
            writeFile(dir.file("data"), "in the way");
        // The trash goes under data/share. When data is a plain file that folder cannot be made,
        // which is how the cases without a trash are set up.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data/share")));
        props.TargetFolder = c.targetFolder;
        host.errors.clear();
        host.opened.clear();
        // A snapshot of every file, folder and link target before the run; a refused run must
        // leave it identical.
        const auto before = treeOf(dir.path());
        TPublisher publisher(host);
        publish(publisher, false, true);
        qputenv("XDG_DATA_HOME", saved);

        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
        EXPECT_TRUE(host.Idle());
        // A refused clear names the target with a slash added, reports with CRLF line breaks, and
        // opens no browser.
        if (!c.clears) {
            EXPECT_EQ(host.errors, std::vector<std::string>{"The album folder \"" + WithSlash(c.targetFolder)
                                                            + "\" could not be moved to the trash (\"Clear album "
                                                              "folder\").\r\nPublishing has not started."});
            EXPECT_TRUE(treeOf(dir.path()) == before) << "something was written, moved or cleared";
            EXPECT_TRUE(host.opened.empty());
            continue;
        }
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
        EXPECT_FALSE(fileExists(real + "/images/stale.jpg"));
        // A missing file yields a marker string instead of being read, so the failure message says
        // plainly that it never reached the trash.
        const auto trashed = [&](const std::string& relative) {
            // The trashed folder carries the name of the folder the link leads to, real-album, not
            // the link's name.
            const std::string path = dir.file("data/share/Trash/files/real-album/" + relative);
            return fileExists(path) ? readFile(path) : std::string("(not in the trash)");
        };
        EXPECT_EQ(trashed("images/stale.jpg"), "stale");
        EXPECT_EQ(trashed("index.html"), "old page");
        // The new gallery is reached through the link, which still leads to the freshly made
        // real-album.
        EXPECT_TRUE(fileExists(link + "/images/p0.jpg"));
        EXPECT_TRUE(fileExists(real + "/index.html"));
        EXPECT_NE(readFile(real + "/index.html"), "old page");
    }
}

TEST_F(PublishTest, ResizingOffPublishesEveryPictureAsJpegUnderItsPublishedName)
{
    // With resizing off, a JPEG source is copied byte for byte, and its thumbnail is still made at
    // ThumbSize, enlarged from 64 to 120 wide.
    host.files = makePictures(1);  // p0.jpg: copied unchanged
    const std::string upper = dir.file("pictures/UP.JPG");
    gallerysupport::writeJpeg(upper, 50, 40);
    host.files.push_back(upper);
    props.ResizeImages = false;
    TPublisher publisher(host);
    publish(publisher);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(readFile(album("images/p0.jpg")), readFile(host.files[0]));
    // UP.JPG is copied under the lowered name UP.jpg with its content unchanged.
    EXPECT_EQ(readFile(album("images/UP.jpg")), readFile(upper));
    EXPECT_TRUE(fileExists(album("thumbnails/UP.jpg")));
    EXPECT_EQ(sizeOf(album("thumbnails/p0.jpg")).Width, 120);
}

TEST_F(PublishTest, ResizingOffLeavesAPictureAtItsPublishedPlaceWhole)
{
    // A gallery published again from its own images folder, once by the
    // folder's path and once through a link to it.
    ForceDirectories(album("images"));
    // The source already sits where its copy would go, so publishing it copies a file onto itself.
    const std::string inPlace = album("images/p0.jpg");
    gallerysupport::writeJpeg(inPlace, 64, 48);
    const std::string linked = album("images/p1.jpg");
    gallerysupport::writeJpeg(linked, 50, 40);
    // dir/link leads to the images folder, so link/p1.jpg is images/p1.jpg under another path;
    // copying onto it must not truncate it either.
    ASSERT_EQ(::symlink(album("images").c_str(), dir.file("link").c_str()), 0);
    const std::string before0 = readFile(inPlace), before1 = readFile(linked);
    host.files = {inPlace, dir.file("link/p1.jpg")};
    props.ResizeImages = false;
    TPublisher publisher(host);
    publish(publisher);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    // EXPECT_TRUE on an equality keeps a failure from printing whole JPEG files into the log;
    // later tests compare file contents the same way.
    EXPECT_TRUE(readFile(inPlace) == before0) << "the picture changed";
    EXPECT_TRUE(readFile(linked) == before1) << "the linked picture changed";
    EXPECT_EQ(sizeOf(album("thumbnails/p0.jpg")).Width, 120);
    EXPECT_EQ(sizeOf(album("thumbnails/p1.jpg")).Width, 120);
    EXPECT_TRUE(fileExists(album("index.html")));
}

TEST_F(PublishTest, PicturesWithoutOrWithTheWrongExtensionArePublished)
{
    // A JPEG without an extension and a PNG named .jpg, as web downloads are.
    TBitmap bitmap;
    // A 60x40 three-channel bitmap is encoded once as JPEG under a bare name and once as PNG under
    // a .jpg name.
    bitmap.Allocate(60, 40, 3);
    const std::string bare = dir.file("pictures/photo");
    WriteFileBytes(bare, JpegCodec().Encode(bitmap, TPictureMeta()));
    const std::string misnamed = dir.file("pictures/download.jpg");
    WriteFileBytes(misnamed, PngCodec().Encode(bitmap, TPictureMeta()));
    // Run with resizing on and off, starting from an empty album each time.
    for (const bool resize : {true, false}) {
        QDir(QString::fromStdString(album(""))).removeRecursively();
        host.files = {bare, misnamed};
        props.ResizeImages = resize;
        TPublisher publisher(host);
        publish(publisher);
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
        // The published names follow the usual rule; every file is a JPEG.
        for (const char* file : {"images/photo", "images/download.jpg", "thumbnails/photo", "thumbnails/download.jpg"})
            EXPECT_EQ(FileTypeOfFile(album(file)), TImageFileType::JPEG) << file << (resize ? "" : " not resized");
        // The format is checked from file contents with FileTypeOfFile, so the PNG named .jpg must
        // have been re-encoded. Its published name stays download.jpg, and photo stays without an
        // extension.
        EXPECT_EQ(sizeOf(album("thumbnails/download.jpg")).Width, 120);
        EXPECT_EQ(sizeOf(album("images/download.jpg")).Width, resize ? 200 : 60);
        if (!resize) {
            // With resizing off, a real JPEG is copied byte for byte whatever its name.
            EXPECT_TRUE(readFile(album("images/photo")) == readFile(bare)) << "a JPEG is published as it is";
        }
        EXPECT_TRUE(fileExists(album("index.html")));
    }
}

// The values of every attribute attr="..." of the page, in order, decoded
// from their link form.
std::vector<std::string> attributeValues(const std::string& page, const std::string& attr)
{
    std::vector<std::string> values;
    // The key starts with a space, so an attribute such as data-src does not match src. Each value
    // runs to the next double quote and is percent-decoded, so names with spaces compare as file
    // names.
    const std::string key = " " + attr + "=\"";
    for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
        const size_t from = at + key.size();
        const std::string value = page.substr(from, page.find('"', from) - from);
        values.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(value)).toStdString());
    }
    return values;
}

TEST_F(PublishTest, PicturesSharingAPublishedNameEachGetTheirOwnFilesAndPages)
{
    usePlainStyle();
    // Five pictures 400 wide, each of its own height: a.jpg and a.png are
    // both published as a.jpg, x/a.jpg and y/a.jpg too, and a_2.jpg holds
    // the first numbered name.
    const std::string pictures = dir.file("pictures/");
    ForceDirectories(pictures + "x/");
    ForceDirectories(pictures + "y/");
    const std::vector<std::pair<std::string, int>> sources = {
        {"a.jpg", 100}, {"a.png", 150}, {"x/a.jpg", 200}, {"y/a.jpg", 250}, {"a_2.jpg", 300}};
    host.files.clear();
    for (const auto& [name, height] : sources) {
        if (name == "a.png") {
            TBitmap bitmap;
            bitmap.Allocate(400, height, 3);
            WriteFileBytes(pictures + name, PngCodec().Encode(bitmap, TPictureMeta()));
        } else {
            gallerysupport::writeJpeg(pictures + name, 400, height);
        }
        host.files.push_back(pictures + name);
    }
    // Counts plain files only, so two pictures written to one name would show as one file too few.
    const auto countFiles = [&](const std::string& sub) {
        return QDir(QString::fromStdString(album(sub))).entryList(QDir::Files | QDir::Hidden).size();
    };
    for (const bool resize : {true, false}) {
        for (const bool rename : {false, true}) {
            SCOPED_TRACE(std::string(resize ? "resized" : "not resized") + (rename ? ", renamed" : ""));
            QDir(QString::fromStdString(album(""))).removeRecursively();
            props.ResizeImages = resize;
            host.errors.clear();
            TPublisher publisher(host);
            publish(publisher, rename);
            ASSERT_TRUE(host.errors.empty()) << host.errors.front();
            // Each of the five sources needs its own image and thumbnail, although four of them
            // share the published name a.jpg.
            EXPECT_EQ(countFiles("images"), int(sources.size()));
            EXPECT_EQ(countFiles("thumbnails"), int(sources.size()));
            if (!rename) {
                // Names without a clash stay as they were.
                EXPECT_EQ(sizeOf(album("thumbnails/a.jpg")).Height, 30);
                EXPECT_EQ(sizeOf(album("thumbnails/a_2.jpg")).Height, 90);
            }
            // From the index pages, cell by cell in list order, to each
            // picture's thumbnail, page and picture: all of them its own.
            std::vector<std::string> pages, thumbs;
            // Five pictures at four cells per page give index.html and index1.html. Their hrefs,
            // minus index links, are the picture pages in list order, and their srcs are the
            // thumbnails.
            for (const char* index : {"index.html", "index1.html"}) {
                const std::string page = readFile(album(index));
                for (const std::string& href : attributeValues(page, "href"))
                    if (href.rfind("index", 0) != 0 && href.size() > 5 && href.substr(href.size() - 5) == ".html")
                        pages.push_back(href);
                for (const std::string& src : attributeValues(page, "src"))
                    thumbs.push_back(src);
            }
            // Exactly one page link and one thumbnail per source, so the index i of each lines up
            // with sources[i].
            ASSERT_EQ(pages.size(), sources.size());
            ASSERT_EQ(thumbs.size(), sources.size());
            for (size_t i = 0; i < sources.size(); ++i) {
                SCOPED_TRACE(sources[i].first);
                const int height = sources[i].second;
                // Each thumbnail's height tells which source it was made from; 250 high, for
                // example, gives 120x75.
                EXPECT_EQ(sizeOf(album(thumbs[i])), (TPictureSize{120, height * 120 / 400})) << thumbs[i];
                const std::vector<std::string> images = attributeValues(readFile(album(pages[i])), "src");
                ASSERT_EQ(images.size(), 1u) << pages[i];
                // Resized pictures are 200 wide and half as high; copied ones keep their
                // 400xheight size.
                const TPictureSize picture = resize ? TPictureSize{200, height / 2} : TPictureSize{400, height};
                EXPECT_EQ(sizeOf(album(images[0])), picture) << images[0];
                // The PNG source is re-encoded, not copied, so only the JPEG sources are compared
                // byte for byte.
                if (!resize && sources[i].first != "a.png") {
                    EXPECT_TRUE(readFile(album(images[0])) == readFile(pictures + sources[i].first)) << images[0];
                }
            }
            // After each combination the whole gallery is run through the external checker.
            expectCheckedGallery();
        }
    }
}

TEST_F(PublishTest, PicturesWithTheLongestLegalNamesPublishACompleteGallery)
{
    usePlainStyle();
    // A name of 255 bytes, the most a file system takes, ending in a
    // two-byte letter before ".jpg": its page name would be one byte longer.
    // The same name in a second folder is published under the first one's
    // name with a number added, which is longer still.
    std::string stem = "a";
    // A one-byte 'a' followed by 125 two-byte characters makes a 251-byte stem, so the name ends
    // exactly on a character boundary at 255 bytes.
    while (stem.size() < 251)
        stem += "\xD0\x96";
    const std::string name = stem + ".jpg";
    ASSERT_EQ(name.size(), 255u);
    ForceDirectories(dir.file("pictures/x"));
    // The second name is the same file name in another folder, so it gets a numbered name that
    // must be cut as well.
    host.files = {dir.file("pictures/" + name), dir.file("pictures/x/" + name), dir.file("pictures/short.jpg")};
    for (size_t i = 0; i < host.files.size(); ++i)
        gallerysupport::writeJpeg(host.files[i], 300, 100 + 50 * int(i));
    // Lists names in one album folder ending in ext; an empty ext lists every entry, folders
    // included.
    const auto entries = [&](const std::string& folder, const std::string& ext) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(album(folder))) {
            const std::string n = e.path().filename().string();
            if (n.size() >= ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
                names.push_back(n);
        }
        return names;
    };
    for (const bool resize : {true, false}) {
        for (const bool rename : {false, true}) {
            SCOPED_TRACE(std::string(resize ? "resized" : "not resized") + (rename ? ", renamed" : ""));
            QDir(QString::fromStdString(album(""))).removeRecursively();
            props.ResizeImages = resize;
            host.errors.clear();
            TPublisher publisher(host);
            publish(publisher, rename);
            ASSERT_TRUE(host.errors.empty()) << host.errors.front();
            const std::vector<std::string> pages = entries("", ".html");
            // Three pictures at four per page need one index page and three picture pages.
            EXPECT_EQ(pages.size(), 4u) << "an index page and a page per picture";
            for (const char* folder : {"images", "thumbnails"})
                EXPECT_EQ(entries(folder, "").size(), 3u) << folder;
            // Shortened names are cut between characters.
            for (const char* folder : {"", "images", "thumbnails"})
                for (const std::string& n : entries(folder, "")) {
                    EXPECT_LE(n.size(), 255u);
                    // A UTF-8 round trip through QString returns the same bytes only for valid
                    // UTF-8; a cut through a character would come back altered.
                    EXPECT_EQ(QString::fromUtf8(n.data(), qsizetype(n.size())).toStdString(), n) << n;
                }
            expectCheckedGallery();
        }
    }
}

// A camera stores a portrait as its sensor saw it and tags the turn that
// stands it upright. The gallery shows it upright: its published picture
// and thumbnail stand so, carry Orientation 1 and the rest of the EXIF,
// and the pages give their sizes as they stand. ImageMagick's
// -auto-orient is the oracle for how each tag stands a picture.
TEST_F(PublishTest, TaggedPhotosArePublishedStandingUprightWithTheirExif)
{
    // These tools make the tagged sources and the expected upright result, so the test cannot run
    // without them.
    if (!testsupport::haveProgram("exiftool") || !testsupport::haveProgram("convert"))
        GTEST_SKIP() << "exiftool or ImageMagick is not installed";
    // The sizes style prints width x height in brackets on each page, so the pages' stated sizes
    // can be found as text.
    gallerysupport::packCabinet(ProgramFolder + "styles/sizes.cab",
                                {{"_index.tpl", "<html><#SMALIMAGE></html>\n"},
                                 {"_smalimage.tpl", "<a href=\"<#PICTUREPAGE>\">[<#THUMBNAILWIDTH>x<#THUMBNAILHEIGHT>]</a>"},
                                 {"_navigation.tpl", ""},
                                 {"_image.tpl", "<html>[<#IMAGEWIDTH>x<#IMAGEHEIGHT>]</html>\n"},
                                 {"_imagenav.tpl", ""}},
                                dir.file("sizesrc"));
    props.StyleName = "sizes";
    // One cell per index page keeps index.html to the single picture's thumbnail.
    props.Rows = 1;
    props.Cols = 1;
    // Four quadrants of their own colours, whole JPEG blocks (no edge is
    // trimmed by a lossless turn), stored landscape.
    TBitmap quadrants;
    // Quadrant q is 0 top left, 1 top right, 2 bottom left and 3 bottom right. Channel 0 is high
    // for q 0 and 3, channel 1 for q 1 and 3, and channel 2 for q 2 and 3, so each corner has its
    // own colour.
    quadrants.Allocate(64, 48, 3);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = quadrants.Row(y) + x * 3;
            const int q = (y >= 24 ? 2 : 0) + (x >= 32 ? 1 : 0);
            p[0] = q == 0 || q == 3 ? 250 : 5;
            p[1] = q == 1 || q == 3 ? 250 : 5;
            p[2] = q == 2 || q == 3 ? 250 : 5;
        }
    // Samples 2 pixels in from each corner, top left, top right, bottom left, bottom right. Each
    // channel above 127 adds its letter, so a picture's orientation reads as a short string such
    // as "r|g|b|rgb|".
    const auto corners = [](const TBitmap& b) {
        std::string c;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {2, 2}, {b.Width - 3, 2}, {2, b.Height - 3}, {b.Width - 3, b.Height - 3}}) {
            const uint8_t* p = b.Row(y) + x * b.Channels;
            c += std::string(p[0] > 127 ? "r" : "") + (p[1] > 127 ? "g" : "") + (p[2] > 127 ? "b" : "") + "|";
        }
        return c;
    };
    const auto decoded = [](const std::string& file) {
        TBitmap b;
        TImageIO(b).LoadFromFile(file);
        return b;
    };
    // -n prints Orientation as its number, so the published files must read 1.
    const auto exif = [](const std::string& file) {
        std::string out;
        testsupport::runProgram("exiftool", {"-s3", "-n", "-Orientation", "-Make", "-DateTimeOriginal", file}, &out);
        return out;
    };
    struct Case {
        int tag;
        bool portrait;
    };
    // Tags 5, 6 and 8 swap width and height, while 2 and 3 only mirror or turn the picture in
    // place, as the EXIF orientation values define.
    for (const Case c : {Case{6, true}, Case{8, true}, Case{3, false}, Case{5, true}, Case{2, false}}) {
        const std::string source = dir.file("pictures/photo" + std::to_string(c.tag) + ".jpg");
        testsupport::WriteJpeg(source, quadrants);
        ASSERT_EQ(testsupport::runProgram("exiftool", {"-q", "-overwrite_original", "-n",
                                                       "-Orientation=" + std::to_string(c.tag), "-Make=Cam",
                                                       "-DateTimeOriginal=2024:07:14 15:26:38", source}),
                  0);
        const std::string upright = dir.file("upright" + std::to_string(c.tag) + ".ppm");
        // ImageMagick's auto-orient result is decoded and reduced to its corner colours, the
        // expectation for every published file.
        ASSERT_EQ(testsupport::runProgram("convert", {source, "-auto-orient", upright}), 0);
        const std::string expected = corners(decoded(upright));
        for (const bool resize : {true, false}) {
            SCOPED_TRACE("tag " + std::to_string(c.tag) + (resize ? ", resized" : ", copied"));
            QDir(QString::fromStdString(album(""))).removeRecursively();
            host.files = {source};
            props.ResizeImages = resize;
            TPublisher publisher(host);
            publish(publisher);
            ASSERT_TRUE(host.errors.empty()) << host.errors.front();
            const std::string name = "photo" + std::to_string(c.tag);
            // 64x48 standing upright is 48x64. Resized with SmartResize to a long side of 200 it
            // becomes 150x200. Copied, it keeps 48x64, turned upright.
            const TPictureSize image = resize ? (c.portrait ? TPictureSize{150, 200} : TPictureSize{200, 150})
                                              : (c.portrait ? TPictureSize{48, 64} : TPictureSize{64, 48});
            // Thumbnails fit a long side of 120 in both modes: 90x120 upright, 120x90 otherwise.
            const TPictureSize thumb = c.portrait ? TPictureSize{90, 120} : TPictureSize{120, 90};
            for (const auto& [file, size] : {std::pair{"images/" + name + ".jpg", image},
                                             std::pair{"thumbnails/" + name + ".jpg", thumb}}) {
                // Every published file must carry Orientation 1 while keeping the camera make and
                // the original date.
                EXPECT_EQ(exif(album(file)), "1\nCam\n2024:07:14 15:26:38\n") << file;
                EXPECT_EQ(sizeOf(album(file)), size) << file;
                EXPECT_EQ(corners(decoded(album(file))), expected) << file;
            }
            EXPECT_NE(readFile(album("index.html")).find(Format("[%dx%d]", thumb.Width, thumb.Height)),
                      std::string::npos);
            EXPECT_NE(readFile(album(name + ".html")).find(Format("[%dx%d]", image.Width, image.Height)),
                      std::string::npos);
        }
        // The source keeps its tag, so publishing never writes the turn back into the project's
        // picture.
        EXPECT_EQ(exif(source), std::to_string(c.tag) + "\nCam\n2024:07:14 15:26:38\n") << "the source stays";
    }
}

// A photo that carries an editor's history as extended XMP (a chain of
// 64 KB segments) is published with its EXIF, IPTC, ICC profile and main
// XMP packet, but without that chain: its thumbnail weighs kilobytes.
TEST_F(PublishTest, PublishedFilesCarryOneXmpPacket)
{
    // exiftool both writes the metadata and reads it back, so without it there is nothing to
    // check.
    if (!testsupport::haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    const std::string source = dir.file("pictures/history.jpg");
    // The fourth argument is read back later as the IPTC caption "Named".
    gallerysupport::writeJpeg(source, 64, 48, "Named");
    // One million bytes of description is far more than one 64 KB XMP segment holds, forcing the
    // chained extended XMP checked just below.
    writeFile(dir.file("history.txt"), std::string(1000000, 'h'));
    writeFile(dir.file("profile.icc"), testsupport::MinimalIccProfile());
    ASSERT_EQ(testsupport::runProgram("exiftool", {"-q", "-overwrite_original", "-Make=Cam", "-XMP-dc:Title=Hello",
                                                   "-XMP-dc:Description<=" + dir.file("history.txt"),
                                                   "-ICC_Profile<=" + dir.file("profile.icc"), source}),
              0);
    ASSERT_GT(testsupport::XmpSegments(readFile(source)), 10);
    // -Warning is in the list, so any warning exiftool raises adds a line and breaks the equality.
    const auto facts = [](const std::string& file) {
        std::string out;
        testsupport::runProgram("exiftool", {"-s3", "-Make", "-IPTC:Caption-Abstract", "-XMP-dc:Title",
                                             "-ICC_Profile:ProfileCopyright", "-Warning", file},
                                &out);
        return out;
    };
    ASSERT_EQ(facts(source), "Cam\nNamed\nHello\nTest\n");
    for (const bool resize : {true, false}) {
        QDir(QString::fromStdString(album(""))).removeRecursively();
        host.files = {source};
        props.ResizeImages = resize;
        TPublisher publisher(host);
        publish(publisher);
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
        for (const char* file : {"images/history.jpg", "thumbnails/history.jpg"}) {
            SCOPED_TRACE(std::string(file) + (resize ? "" : " not resized"));
            const std::string bytes = readFile(album(file));
            // Under 32000 bytes proves the chain of about a million bytes was left out, while the
            // facts show the main packet was kept.
            EXPECT_LT(bytes.size(), 32000u);
            EXPECT_EQ(testsupport::XmpSegments(bytes), 1);
            EXPECT_EQ(facts(album(file)), "Cam\nNamed\nHello\nTest\n");
        }
    }
}

namespace {

std::string Segment(uint8_t code, const std::string& data)
{
    const size_t length = data.size() + 2;
    return std::string("\xFF", 1) + char(code) + char(length >> 8) + char(length & 0xFF) + data;
}

// The application segments of a JPEG file as exiftool lists them
// ("APP1", "APP13", ...), sorted.
std::vector<std::string> AppSegments(const std::string& file)
{
    // exiftool -v1 lists each segment on a line containing "JPEG APPn". The name starts 5 bytes
    // after the match, past "JPEG ", and runs to the next space. Sorting makes the list
    // independent of segment order in the file.
    std::string out;
    testsupport::runProgram("exiftool", {"-v1", file}, &out);
    std::vector<std::string> names;
    for (size_t at = out.find("JPEG APP"); at != std::string::npos; at = out.find("JPEG APP", at + 1))
        names.push_back(out.substr(at + 5, out.find(' ', at + 5) - at - 5));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A photo whose file holds more than its picture's metadata: 600 KB of
// content credentials (APP11), a multi-picture index (APP2 MPF), a maker's
// APP3, Photoshop's URL resource beside the IPTC, and a second picture
// after its end. Published pictures and thumbnails, resized or copied,
// carry its EXIF, IPTC, ICC profile and XMP, and nothing else.
TEST_F(PublishTest, PublishedFilesCarryOnlyThePicturesMetadata)
{
    // exiftool both adds the metadata and reports the segments, so without it there is nothing to
    // check.
    if (!testsupport::haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    const std::string source = dir.file("pictures/credited.jpg");
    gallerysupport::writeJpeg(source, 64, 48, "Named");
    writeFile(dir.file("profile.icc"), testsupport::MinimalIccProfile());
    ASSERT_EQ(testsupport::runProgram("exiftool", {"-q", "-overwrite_original", "-Make=Cam", "-XMP-dc:Title=Hello",
                                                   "-Photoshop:URL=http://example.org/",
                                                   "-ICC_Profile<=" + dir.file("profile.icc"), source}),
              0);
    const std::string picture = readFile(source);
    // An MPF APP2 segment, a 200-byte maker APP3 segment, then ten APP11 parts of 60000 filler
    // bytes each, about 600 KB in all. Each part carries its part number and its own fill letter.
    std::string extra = Segment(0xE2, std::string("MPF\0MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 20))
                        + Segment(0xE3, "Meta" + std::string(200, 'm'));
    for (uint32_t part = 1; part <= 10; ++part)
        extra += Segment(0xEB, std::string("JP\0\x01\0\0\0", 7) + char(part) + std::string(60000, char('a' + part)));
    const std::string second = readFile(makePictures(1, "second").front());
    // The extra segments go right after the two-byte start-of-image marker, and a second whole
    // JPEG is appended after the picture's end.
    writeFile(source, picture.substr(0, 2) + extra + picture.substr(2) + second);
    ASSERT_GT(readFile(source).size(), 600000u);

    const auto facts = [](const std::string& file) {
        std::string out;
        testsupport::runProgram("exiftool", {"-a", "-G1", "-s3", "-IFD0:Make", "-IPTC:Caption-Abstract",
                                             "-XMP-dc:Title", "-ICC_Profile:ProfileCopyright", "-Photoshop:URL",
                                             file},
                                &out);
        return out;
    };
    ASSERT_EQ(facts(source), "IFD0 Cam\nIPTC Named\nXMP-dc Hello\nICC_Profile Test\nPhotoshop http://example.org/\n");
    // Sorted as strings, APP13 comes before APP2. The published files keep APP0, two APP1 segments
    // (EXIF and XMP), IPTC in APP13 and the ICC profile in APP2, and nothing else.
    const std::vector<std::string> published = {"APP0", "APP1", "APP1", "APP13", "APP2"};
    for (const bool resize : {true, false}) {
        QDir(QString::fromStdString(album(""))).removeRecursively();
        host.files = {source};
        props.ResizeImages = resize;
        TPublisher publisher(host);
        publish(publisher);
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
        for (const char* file : {"images/credited.jpg", "thumbnails/credited.jpg"}) {
            SCOPED_TRACE(std::string(file) + (resize ? "" : " not resized"));
            EXPECT_LT(readFile(album(file)).size(), 32000u);
            EXPECT_EQ(AppSegments(album(file)), published);
            // The Photoshop URL is absent here, while the IPTC caption beside it in the same
            // segment stays.
            EXPECT_EQ(facts(album(file)), "IFD0 Cam\nIPTC Named\nXMP-dc Hello\nICC_Profile Test\n");
        }
        if (!resize) {
            // The copy is the very picture, without what followed it.
            const std::string copy = readFile(album("images/credited.jpg"));
            // The copy's entropy-coded scan data equals the source's, so the copy is the original
            // picture, not a re-encoded one or the appended second one.
            EXPECT_EQ(testsupport::ScanData(copy).size(), testsupport::ScanData(picture).size());
            EXPECT_TRUE(testsupport::ScanData(copy) == testsupport::ScanData(picture));
        }
    }
}

TEST_F(PublishTest, AnUnreadablePictureEndsTheRunWithItsMessage)
{
    // A missing picture, and names of pictures that are no files: a named
    // pipe no one writes, a link to an endless device. With resizing off
    // the JPEG copies read them too.
    std::vector<testsupport::NotAFile> unreadable = testsupport::makeNotFiles(dir.file("pictures"));
    // A missing file is put first, with the system's text for that case; makeNotFiles supplies the
    // other entries, each with the text its open yields.
    unreadable.insert(unreadable.begin(), {dir.file("pictures/missing.jpg"), "No such file or directory"});
    for (const bool resize : {true, false}) {
        for (const testsupport::NotAFile& entry : unreadable) {
            SCOPED_TRACE(entry.Path + (resize ? "" : " not resized"));
            QDir(QString::fromStdString(album(""))).removeRecursively();
            host.errors.clear();
            host.files = makePictures(6);
            // The unreadable entry sits at position 3 of 6, so other pictures are published before
            // it and possibly after it.
            host.files[3] = entry.Path;
            props.ResizeImages = resize;
            TPublisher publisher(host);
            // Two workers, so the failure happens on one thread while another is still busy.
            publisher.ProcessorCount = 1;
            publish(publisher);
            ASSERT_EQ(host.errors.size(), 1u);
            // The message names the path in double quotes, followed by the system's reason.
            EXPECT_NE(host.errors[0].find("Cannot open file \"" + entry.Path + "\". " + entry.Text), std::string::npos)
                << host.errors[0];
            EXPECT_TRUE(host.Idle());
            // A failed run resets the bar, writes no index page and opens no browser; the
            // unreadable entry has no published image either.
            EXPECT_EQ(host.bar.position, 0);
            EXPECT_FALSE(fileExists(album("index.html")));
            EXPECT_FALSE(fileExists(album("images/" + ExtractFileName(entry.Path))));
            EXPECT_TRUE(host.opened.empty());
        }
    }
}

// With hundreds of pictures published, the run's error must say which one
// is damaged.
TEST_F(PublishTest, ADamagedPictureEndsTheRunNamingIt)
{
    ForceDirectories(dir.file("pictures"));
    // Each row pairs a damaged picture with the message that must begin the run's error, so the
    // damaged file is named.
    const std::vector<testsupport::DamagedPicture> rows = testsupport::MakeDamagedPictures(dir.file("pictures"));
    for (const bool resize : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Path + (resize ? "" : " not resized"));
            QDir(QString::fromStdString(album(""))).removeRecursively();
            host.errors.clear();
            host.files = makePictures(6);
            host.files[3] = row.Path;
            props.ResizeImages = resize;
            TPublisher publisher(host);
            publisher.ProcessorCount = 2;
            publish(publisher);
            ASSERT_EQ(host.errors.size(), 1u);
            // rfind with position 0 matches only at the start, so this checks that the error
            // begins with the expected message.
            EXPECT_EQ(host.errors[0].rfind(row.Message, 0), 0u) << host.errors[0];
            EXPECT_TRUE(host.Idle());
            EXPECT_FALSE(fileExists(album("index.html")));
        }
    }
}

TEST_F(PublishTest, AWorkerThatCannotStartEndsTheRunWithItsMessage)
{
    host.files = makePictures(6);
    // No worker starts, or the first starts and the second cannot.
    for (const int startable : {0, 1}) {
        host.errors.clear();
        TPublisher publisher(host);
        publisher.ProcessorCount = 2;  // three workers
        {
            // The thread limit applies only inside this block, around Start, so the second run
            // below has threads again.
            testsupport::ThreadStartLimit limit(startable);
            publisher.Start(props, false, false);
        }
        processUntil([&] { return !publisher.Busy(); });
        ASSERT_FALSE(publisher.Busy()) << startable;
        ASSERT_EQ(host.errors.size(), 1u) << startable;
        // A worker that cannot start ends the run with one error and no partial gallery, whether
        // none or some of the workers started.
        EXPECT_EQ(host.errors[0].rfind("Thread creation error: ", 0), 0u) << host.errors[0];
        EXPECT_TRUE(host.Idle()) << startable;
        EXPECT_EQ(host.bar.position, 0);
        EXPECT_FALSE(fileExists(album("index.html")));
        EXPECT_TRUE(host.opened.empty());
        // The next run, with threads to be had, publishes.
        publish(publisher);
        // The same publisher runs again and succeeds, and the error count stays at 1, so nothing
        // from the failed run lingers.
        EXPECT_EQ(host.errors.size(), 1u) << startable;
        EXPECT_TRUE(fileExists(album("index.html"))) << startable;
        // The index page is removed and the browser record cleared, so the next iteration's checks
        // see only its own run.
        QFile::remove(QString::fromStdString(album("index.html")));
        host.opened.clear();
    }
}

TEST_F(PublishTest, ACompletionErrorEndsTheRunWithItsMessage)
{
    host.files = makePictures(2);
    // No cabinet by this name exists in the styles folder, so the run fails once the pictures are
    // done, while pages are being made.
    props.StyleName = "nosuchstyle";
    TPublisher publisher(host);
    publish(publisher);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("Cabinet not found [0x0001].", 0), 0u) << host.errors[0];
    EXPECT_TRUE(host.Idle());
}

// A page that cannot be written ends the run with the system's reason:
// the disk is full (a size limit stands for it), the name is too long.
TEST_F(PublishTest, APageThatCannotBeWrittenEndsTheRunSayingWhy)
{
    host.files = makePictures(2);
    // Only the index page carries the title, and only it outgrows the limit.
    props.GalleryTitle = std::string(200000, 't');
    {
        // A 100000-byte file size limit stands in for a full disk; the index page with its
        // 200000-byte title exceeds it, while picture pages do not carry the title.
        testsupport::FileSizeLimit full(100000);
        TPublisher publisher(host);
        publish(publisher);
    }
    ASSERT_EQ(host.errors.size(), 1u);
    // The error names the file without quotes and adds the system's text for EFBIG.
    EXPECT_EQ(host.errors[0], "Cannot create file " + album("index.html") + ". " + SysErrorMessage(EFBIG));
    EXPECT_TRUE(host.Idle());
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(PublishTest, BlankAlbumFolderIsRefused)
{
    host.files = makePictures(1);
    // A folder of spaces only counts as no folder at all.
    props.TargetFolder = "   ";
    TPublisher publisher(host);
    publisher.Start(props, false, true);
    // The refusal comes straight from Start: Busy is false without any event pumping, and exactly
    // one error is shown.
    EXPECT_FALSE(publisher.Busy());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Album folder absent.");
}

TEST_F(PublishTest, WhatIsWrittenDoesNotDependOnTheWorkers)
{
    // Pictures of many kinds and sizes, so the slices differ in count and
    // in cost from one worker count to the next.
    const std::string pictures = dir.file("pictures/");
    // Sources vary in size, extension case, captions, keywords and format, so cost estimates and
    // slices differ across the worker counts below.
    gallerysupport::writeJpeg(pictures + "wide.jpg", 900, 300, "Wide one", {"sea", "sky"});
    gallerysupport::writeJpeg(pictures + "tall.JPG", 240, 700);
    gallerysupport::writeJpeg(pictures + "small.jpeg", 40, 30);
    gallerysupport::writeJpeg(pictures + "square.jpg", 500, 500, "Square");
    TBitmap transparent;
    transparent.Allocate(120, 90, 4);
    // A four-channel picture whose alpha changes every 400 bytes, that is every 100 pixels, so
    // laying it on white gives bands.
    for (size_t i = 0; i < transparent.Pixels.size(); ++i)
        transparent.Pixels[i] = uint8_t(i % 4 == 3 ? (i / 400) * 37 : i * 13);
    WriteFileBytes(pictures + "clear.png", CodecFor(TImageFileType::PNG).Encode(transparent, {}));
    for (int i = 0; i < 9; ++i)
        gallerysupport::writeJpeg(pictures + "p" + std::to_string(i) + ".jpg", 100 + 60 * i, 80 + 35 * i);
    // Pictures sharing their published name p0.jpg, in other slices.
    ForceDirectories(pictures + "x/");
    gallerysupport::writeJpeg(pictures + "x/p0.jpg", 300, 90);
    WriteFileBytes(pictures + "p0.png", CodecFor(TImageFileType::PNG).Encode(transparent, {}));
    host.files.clear();
    // The namesakes are spread apart in the list. By list order p0.jpg keeps p0.jpg, x/p0.jpg gets
    // p0_2.jpg and p0.png gets p0_3.jpg, whichever worker takes them.
    for (const char* name : {"wide.jpg", "tall.JPG", "small.jpeg", "p0.jpg", "square.jpg", "p1.jpg", "clear.png",
                             "p2.jpg", "p3.jpg", "x/p0.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p0.png"})
        host.files.push_back(pictures + name);

    // Maps each file's path relative to the album root to its bytes, so albums in different
    // folders can be compared entry by entry.
    const auto filesOf = [](const std::string& root) {
        std::map<std::string, std::string> files;
        QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string path = it.next().toStdString();
            files[path.substr(root.size())] = readFile(path);
        }
        return files;
    };
    std::map<std::string, std::string> first;
    // ProcessorCount values of 0, 1, 3 and 12 mean 1, 2, 4 and 13 workers; 13 workers with 16
    // pictures leave most slices a single picture.
    for (int processors : {0, 1, 3, 12}) {
        SCOPED_TRACE(std::to_string(processors + 1) + " workers");
        // Each worker count gets its own album folder, so no run sees files of another.
        props.TargetFolder = dir.file("album" + std::to_string(processors));
        TPublisher publisher(host);
        publisher.ProcessorCount = processors;
        publish(publisher);
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
        const auto files = filesOf(props.TargetFolder);
        EXPECT_EQ(files.count("/thumbnails/clear.jpg"), 1u);
        EXPECT_EQ(files.count("/images/wide.jpg"), 1u);
        for (const char* name : {"p0.jpg", "p0_2.jpg", "p0_3.jpg"})
            for (const char* sub : {"/images/", "/thumbnails/"})
                EXPECT_EQ(files.count(sub + std::string(name)), 1u) << sub << name;
        if (first.empty()) {
            first = files;
            continue;
        }
        // Every later album must hold the same set of files, byte for byte, as the one-worker
        // album.
        ASSERT_EQ(files.size(), first.size());
        for (const auto& [name, bytes] : first) {
            const auto other = files.find(name);
            ASSERT_NE(other, files.end()) << name;
            EXPECT_TRUE(other->second == bytes) << name << " differs";
        }
    }
}

TEST_F(PublishTest, StopEndsTheRunWithinAPicturePerWorker)
{
    host.files = makePictures(60);
    TPublisher publisher(host);
    publisher.ProcessorCount = 2;  // three workers
    // The slices the run cuts, to count what each worker wrote.
    std::vector<uint64_t> costs;
    // The same costs and worker count as the run's own, so these slices match the ones the three
    // workers get.
    for (const std::string& file : host.files)
        costs.push_back(TPublisher::EstimatedCost(file));
    const auto slices = TPublisher::Slices(costs, 3);
    ASSERT_EQ(slices.size(), 3u);
    // A thumbnail is the last file a worker writes for a picture.
    const auto donePerWorker = [&] {
        std::vector<int> done;
        for (const auto& [first, last] : slices) {
            int n = 0;
            for (int32_t i = first; i <= last; ++i)
                n += fileExists(album("thumbnails/" + PublishedName(host.files[size_t(i)]))) ? 1 : 0;
            done.push_back(n);
        }
        return done;
    };
    publisher.Start(props, false, false);
    // While a run is under way Stop and Pause are enabled and Start is disabled.
    EXPECT_TRUE(host.stop && host.pause && !host.start);
    // Waits until at least three pictures are done, so every worker is likely busy when the stop
    // comes.
    processUntil([&] { return host.bar.position >= 3; });
    std::vector<int> atStop;
    {
        // Workers write only while they hold the file lock: with it held
        // here, no picture is finished between the count and the request.
        TSyncMutex fileLock;
        // A named lock with this identifier is the one workers hold while writing files;
        // WaitInfinite makes the guard block until it is obtained.
        fileLock.SetIdentifier("FILEOPERATION");
        fileLock.WaitInfinite = true;
        TSyncMutexGuard guard(fileLock);
        atStop = donePerWorker();
        publisher.Stop();
    }
    processUntil([&] { return !publisher.Busy(); });
    EXPECT_TRUE(host.Idle());
    EXPECT_TRUE(host.errors.empty());
    // A stopped run reports no error and writes no pages.
    EXPECT_FALSE(fileExists(album("index.html")));
    const std::vector<int> done = donePerWorker();
    int total = 0;
    for (size_t w = 0; w < slices.size(); ++w) {
        EXPECT_LE(done[w], atStop[w] + 1) << "worker " << w;  // the picture under way
        total += done[w];
    }
    // Fewer than all 60 thumbnails prove the stop actually cut the run short.
    EXPECT_LT(total, 60);
}

TEST_F(PublishTest, PauseHoldsEveryWorkerUntilResumed)
{
    host.files = makePictures(30);
    TPublisher publisher(host);
    publisher.ProcessorCount = 2;
    publisher.Start(props, false, false);
    // Pause right after Start: the host shows the paused state at once.
    publisher.PauseResume();
    EXPECT_TRUE(host.paused);
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The first round of pumping lets a picture already under way finish, so the held position is
    // read only afterwards.
    const int held = host.bar.position;
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(host.bar.position, held);
    // Below 30 shows that the pause took hold before the run could end.
    EXPECT_LT(held, 30);
    publisher.PauseResume();
    EXPECT_FALSE(host.paused);
    processUntil([&] { return !publisher.Busy(); });
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(fileExists(album("index.html")));
}

// A transparent picture is published as the program's views show it, laid
// on white, whatever format carries its transparency and whatever colour
// its transparent pixels hold.
TEST_F(PublishTest, TransparentPicturesAreLaidOnWhite)
{
    // Quarters from the left: transparent black, half-transparent black,
    // transparent red, opaque blue.
    TBitmap bmp;
    // Four 20-pixel-wide quarters: alpha 0 over black, 128 over black, 0 over red, and opaque
    // blue.
    bmp.Allocate(80, 40, 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = bmp.Row(y) + 4 * x;
            const int quarter = x / 20;
            p[0] = quarter == 2 ? 255 : 0;
            p[1] = 0;
            p[2] = quarter == 3 ? 255 : 0;
            p[3] = quarter == 3 ? 255 : quarter == 1 ? 128 : 0;
        }
    const std::string png = dir.file("pictures/png.png");
    WriteFileBytes(png, PngCodec().Encode(bmp, TPictureMeta()));
    // Names that publish apart: the workers would write one "clear.jpg".
    struct Case {
        std::string name;  // made from the PNG by ImageMagick, but for the PNG
        std::string format;
        bool halfTransparency;  // GIF and palette PNG have only none or full
    };
    // The PNG is always tested; the other formats are converted from it only when ImageMagick is
    // present.
    std::vector<Case> cases = {{"png.png", "", true}};
    if (testsupport::haveProgram("convert"))
        for (const Case& c : std::vector<Case>{{"png8.png", "PNG8:", false},
                                               {"gif.gif", "", false},
                                               {"tif.tif", "", true},
                                               {"tga.tga", "", true},
                                               {"bmp.bmp", "", true},
                                               {"ico.ico", "", true},
                                               {"cur.cur", "", true}}) {
            const std::string made = dir.file("pictures/" + c.name);
            ASSERT_EQ(testsupport::runProgram("convert", {png, c.format + made}), 0) << c.name;
            cases.push_back(c);
        }
    host.files.clear();
    for (const Case& c : cases)
        host.files.push_back(dir.file("pictures/" + c.name));
    TPublisher publisher(host);
    publish(publisher);
    ASSERT_TRUE(host.errors.empty()) << host.errors.front();
    for (const Case& c : cases)
        for (const char* folder : {"images/", "thumbnails/"}) {
            // The files' published names all differ, for example png.png becomes png.jpg, since
            // each case has its own base name.
            const std::string file = folder + PublishedName(c.name);
            SCOPED_TRACE(file);
            TBitmap out;
            TImageIO io(out);
            io.LoadFromFile(album(file));
            ASSERT_EQ(out.Channels, 3);
            // Reads the middle row at width*eighth/8; the eighths 1, 3, 5 and 7 are the centres of
            // the four quarters. For a 120-wide thumbnail, eighth 3 is x = 45.
            const auto at = [&out](int eighth) { return out.Row(out.Height / 2) + 3 * (out.Width * eighth / 8); };
            // Both fully transparent quarters must come out near white, whether black or red lies
            // beneath.
            for (const int eighth : {1, 5})
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_GE(at(eighth)[ch], 245) << "transparent, eighth " << eighth << " channel " << ch;
            // Alpha 128 over black on white gives about 127 in each channel, allowing 8 either way
            // for JPEG loss.
            if (c.halfTransparency) {
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(at(3)[ch], 127, 8) << "half-transparent black, channel " << ch;
            }
            // The opaque quarter stays blue: channel 2 high and channel 0 low.
            EXPECT_GT(at(7)[2], 200);
            EXPECT_LT(at(7)[0], 50);
        }
}

TEST(BrowserOpen, StartsTheDesktopHandlerWithThePageAsItsOneArgument)
{
    ScratchDir d;
    const std::string bin = d.file("bin");
    QDir().mkpath(QString::fromStdString(bin));
    const std::string record = d.file("argument.txt");
    writeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record + "'\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    // The folder name has a space, so the page only arrives as one argument if the quotes are
    // handled.
    const std::string album = d.file("My Album/");
    QDir().mkpath(QString::fromStdString(album));
    writeFile(album + "index.html", "<html></html>");

    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + savedPath);
    // A handler is found for an existing page; a page that does not exist finds none.
    EXPECT_EQ(FindExecutableFor("\"" + album + "index.html\""), bin + "/xdg-open");
    EXPECT_EQ(FindExecutableFor("\"" + album + "missing.html\""), "");
    OpenInBrowser("\"" + album + "index.html\"");
    // The handler runs as a separate process, so its record is awaited for up to 20 seconds.
    processUntil([&] { return fileExists(record) && !readFile(record).empty(); }, 20);
    // "1|" followed by the path proves one argument, with the surrounding quotes removed.
    EXPECT_EQ(readFile(record), "1|" + album + "index.html");

    // Without a handler on PATH nothing happens and nothing is reported.
    qputenv("PATH", QByteArray::fromStdString(d.file("empty")));
    // With PATH set to an empty folder no handler is found, and opening the page neither fails nor
    // shows an error.
    EXPECT_EQ(FindExecutableFor("\"" + album + "index.html\""), "");
    OpenInBrowser("\"" + album + "index.html\"");
    qputenv("PATH", savedPath);
}

TEST_F(PublishTest, ARunThatWouldTouchAPictureOfTheProjectDoesNotStart)
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
    // A JPEG under any name: a picture called index.html is a JPEG too.
    const auto jpeg = [&](const std::string& path, int width) {
        // Writes a real JPEG under a .jpg name and renames it to the exact path, so even
        // index.html or b.html can hold a picture.
        ForceDirectories(ExtractFilePath(path));
        gallerysupport::writeJpeg(path + ".jpg", width, 48);
        std::rename((path + ".jpg").c_str(), path.c_str());
        return path;
    };
    struct Case {
        const char* name;
        bool resize, rename, clear;
        std::function<TFileList()> arrange;  // makes the pictures, returns the list
        std::function<std::string()> message;
    };
    // With trailing slashes, so messages can be built by appending file names.
    const std::string images = album("images/"), thumbnails = album("thumbnails/");
    const std::vector<Case> cases = {
        {"PhotosKeptInTheAlbumsImagesFolder", true, false, false,
         [&] { return TFileList{jpeg(images + "a.jpg", 240), jpeg(images + "b.jpg", 240)}; },
         [&] {
             // With resizing on, a project photo kept in images/ would be replaced by its own
             // resized copy; with resizing off, a photo at its published place is left whole, as
             // another test shows.
             return "The picture \"" + images + "a.jpg\" would be overwritten by the published picture \"" + images
                    + "a.jpg\".\r\nPublishing has not started.";
         }},
        {"APictureInTheThumbnailsFolder", false, false, false,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(thumbnails + "t.jpg", 240)}; },
         [&] {
             // t.jpg kept in thumbnails/ is the thumbnail's own target.
             return "The picture \"" + thumbnails + "t.jpg\" would be overwritten by the thumbnail \"" + thumbnails
                    + "t.jpg\".\r\nPublishing has not started.";
         }},
        {"RenamingAPictureLeftInPlace", false, true, false,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(images + "b.jpg", 64)}; },
         [&] {
             // With renaming, the second picture at images/b.jpg would become pic_0001.jpg while
             // still being a project picture.
             return "The picture \"" + images + "b.jpg\" would be renamed to \"" + images
                    + "pic_0001.jpg\" (\"Rename image files\").\r\nPublishing has not started.";
         }},
        {"RenamingOntoAPicture", false, true, false,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(images + "pic_0000.jpg", 64)}; },
         [&] {
             // The first picture renamed to pic_0000.jpg would land on the second project picture
             // already holding that name.
             return "The picture \"" + images + "pic_0000.jpg\" would be overwritten by \"" + images
                    + "pic_0000.jpg\" when the published files are renamed (\"Rename image files\").\r\n"
                      "Publishing has not started.";
         }},
        {"ClearingTheFolderThatHoldsThePhotos", false, false, true,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(images + "b.jpg", 64)}; },
         [&] {
             // A clear would move the album folder, and the project photo inside it, to the trash.
             return "The picture \"" + images + "b.jpg\" lies in the album folder \"" + album("")
                    + "\", which \"Clear album folder\" would move to the trash.\r\nPublishing has not started.";
         }},
        {"ClearingAnAlbumFolderReachedThroughALink", false, false, true,
         [&] {
             // The album folder is reached through sitelink; the photo lies under the folder the
             // link leads to, so the clear would take it too.
             const std::string photo = jpeg(dir.file("site/photos/a.jpg"), 64);
             ::symlink(dir.file("site").c_str(), dir.file("sitelink").c_str());
             props.TargetFolder = dir.file("sitelink");
             return TFileList{photo};
         },
         [&] {
             return "The picture \"" + dir.file("site/photos/a.jpg") + "\" lies in the album folder \""
                    + dir.file("sitelink/")
                    + "\", which \"Clear album folder\" would move to the trash.\r\nPublishing has not started.";
         }},
        {"AHardLinkOfAPictureWhereAnotherIsCopied", false, false, false,
         [&] {
             // images/b.jpg is x.jpg under a second name; b.jpg of the
             // project, another photo, would be copied over it in place.
             const std::string x = jpeg(dir.file("pictures/x.jpg"), 64);
             // A hard link makes images/b.jpg the same file as x.jpg; writing the other b.jpg
             // there would change x.jpg.
             ForceDirectories(images);
             ::link(x.c_str(), (images + "b.jpg").c_str());
             return TFileList{x, jpeg(dir.file("other/b.jpg"), 50)};
         },
         [&] {
             return "The picture \"" + dir.file("pictures/x.jpg") + "\" would be overwritten by the published picture \""
                    + images + "b.jpg\".\r\nPublishing has not started.";
         }},
        {"ImagesFolderLinkedToThePhotos", true, false, false,
         [&] {
             // images is made as a link to the photos folder, so the published a.jpg would be the
             // project's a.jpg itself.
             const std::string photo = jpeg(dir.file("photos/a.jpg"), 64);
             ForceDirectories(album(""));
             ::symlink(dir.file("photos").c_str(), album("images").c_str());
             return TFileList{photo};
         },
         [&] {
             return "The picture \"" + dir.file("photos/a.jpg") + "\" would be overwritten by the published picture \""
                    + images + "a.jpg\".\r\nPublishing has not started.";
         }},
        {"AnotherPictureOfTheSameNameCopiedOverOneInPlace", false, false, false,
         [&] { return TFileList{jpeg(dir.file("other/a.jpg"), 50), jpeg(images + "a.jpg", 64)}; },
         [&] {
             // other/a.jpg, listed first, takes the name a.jpg, and its copy would overwrite the
             // differently sized images/a.jpg of the project.
             return "The picture \"" + images + "a.jpg\" would be overwritten by the published picture \"" + images
                    + "a.jpg\".\r\nPublishing has not started.";
         }},
        {"AHardLinkOfAPictureWhereASecondPictureOfOneNameGoes", false, false, false,
         [&] {
             // images/a_2.jpg is x.jpg under a second name; the second a.jpg
             // of the project is published as a_2.jpg.
             const std::string x = jpeg(dir.file("pictures/x.jpg"), 64);
             // The second a.jpg in the list is published as a_2.jpg, which is x.jpg under another
             // name through the hard link.
             ForceDirectories(images);
             ::link(x.c_str(), (images + "a_2.jpg").c_str());
             return TFileList{jpeg(dir.file("pictures/a.jpg"), 60), jpeg(dir.file("other/a.jpg"), 50), x};
         },
         [&] {
             return "The picture \"" + dir.file("pictures/x.jpg") + "\" would be overwritten by the published picture \""
                    + images + "a_2.jpg\".\r\nPublishing has not started.";
         }},
        // Pictures named like the pages, kept in the album folder: the
        // index pages (as many as rows x columns make) and the pages of
        // the pictures, as page generation names them.
        {"APictureNamedLikeTheFirstIndexPage", true, false, false,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(album("index.html"), 50)}; },
         [&] {
             // Two pictures at four per page need only index.html, and the picture named
             // index.html stands there.
             return "The picture \"" + album("index.html") + "\" would be overwritten by the page \""
                    + album("index.html") + "\".\r\nPublishing has not started.";
         }},
        // With renaming the pictures' pages are numbered: only an index
        // page can be named index2.html.
        {"APictureNamedLikeTheThirdIndexPage", true, true, false,
         [&] {
             // One cell per index page with three pictures gives index, index1 and index2, so the
             // third picture would overwrite itself.
             props.Rows = 1;
             props.Cols = 1;
             return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(dir.file("pictures/b.jpg"), 60),
                              jpeg(album("index2.html"), 50)};
         },
         [&] {
             return "The picture \"" + album("index2.html") + "\" would be overwritten by the page \""
                    + album("index2.html") + "\".\r\nPublishing has not started.";
         }},
        {"APictureNamedLikeAnIndexPageTheRunDoesNotWrite", true, true, false,
         [&] {
             // Two cells per page for three pictures give only index and index1, so index2.html is
             // never written and the run goes ahead.
             props.Rows = 1;
             props.Cols = 2;
             return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(dir.file("pictures/b.jpg"), 60),
                              jpeg(album("index2.html"), 50)};
         },
         [&] { return std::string(); }},
        {"APictureNamedLikeAPicturesPage", true, false, false,
         [&] { return TFileList{jpeg(dir.file("pictures/b.jpg"), 64), jpeg(album("b.html"), 50)}; },
         [&] {
             // Without renaming, picture b.jpg gets the page b.html, where a picture of the
             // project stands.
             return "The picture \"" + album("b.html") + "\" would be overwritten by the page \"" + album("b.html")
                    + "\".\r\nPublishing has not started.";
         }},
        {"APictureNamedLikeAPicturesPageBeforeRenaming", true, true, false,
         [&] { return TFileList{jpeg(dir.file("pictures/b.jpg"), 64), jpeg(album("b.html"), 50)}; },
         [&] { return std::string(); }},
        {"APictureNamedLikeARenamedPicturesPage", true, true, false,
         [&] { return TFileList{jpeg(dir.file("pictures/a.jpg"), 64), jpeg(album("pic_0000.html"), 50)}; },
         [&] {
             // With renaming, a.jpg's page is pic_0000.html, where a project picture stands.
             return "The picture \"" + album("pic_0000.html") + "\" would be overwritten by the page \""
                    + album("pic_0000.html") + "\".\r\nPublishing has not started.";
         }},
        // A folder beside the album folder whose name begins with the album
        // folder's is not the album folder.
        {"ClearingBesideAFolderWhoseNameBeginsLikeTheAlbums", true, false, true,
         [&] {
             // The stale file is made as a JPEG and then overwritten with text, so it is simply a
             // file to be cleared; the photos lie in album-old, outside the album folder.
             props.TargetFolder = dir.file("web/album");
             writeFile(jpeg(dir.file("web/album/images/old.jpg"), 30), "stale");
             return TFileList{jpeg(dir.file("web/album-old/a.jpg"), 64), jpeg(dir.file("web/album-old/images/b.jpg"), 50)};
         },
         [&] { return std::string(); }},
        {"WritingBesideAFolderWhoseNameBeginsLikeTheAlbums", false, false, false,
         [&] {
             props.TargetFolder = dir.file("web/album");
             return TFileList{jpeg(dir.file("web/album-old/images/a.jpg"), 64),
                              jpeg(dir.file("web/album-old/thumbnails/b.jpg"), 50)};
         },
         [&] { return std::string(); }},
    };
    // Some arrange steps change props, so the settings are restored before each case.
    const TVAProperties savedProps = props;
    for (const Case& c : cases) {
        // Every folder a case may make is removed; removing the name as a file first takes away a
        // link itself before the folder removal runs.
        for (const char* folder : {"album", "pictures", "other", "photos", "site", "sitelink", "data", "web"}) {
            QFile::remove(QString::fromStdString(dir.file(folder)));  // a link
            QDir(QString::fromStdString(dir.file(folder))).removeRecursively();
        }
        props = savedProps;
        host.errors.clear();
        host.opened.clear();
        // arrange runs before props.ResizeImages is set from the case and before the snapshot, so
        // everything it makes belongs to the state a refusal must keep.
        host.files = c.arrange();
        props.ResizeImages = c.resize;
        const auto before = treeOf(dir.path());
        TPublisher publisher(host);
        publisher.Start(props, c.rename, c.clear);
        // The message is built after Start, and after arrange has set any folder it names.
        const std::string message = c.message();
        // An empty message marks a run that must go ahead: it publishes an index page into the
        // album folder of the case, and every project picture keeps its bytes.
        if (message.empty()) {
            // A run that touches no picture of the project goes ahead.
            processUntil([&] { return !publisher.Busy(); });
            EXPECT_TRUE(host.errors.empty()) << c.name << ": " << host.errors.front();
            EXPECT_TRUE(fileExists(WithSlash(props.TargetFolder) + "index.html")) << c.name;
            for (const std::string& picture : host.files)
                EXPECT_TRUE(readFile(picture) == before.at(picture)) << c.name << ": " << picture;
            continue;
        }
        // A refusal comes straight from Start, so Busy is already false before any event pumping.
        EXPECT_FALSE(publisher.Busy()) << c.name;
        // Pumping anyway lets anything queued by the refused run surface before the tree is
        // compared.
        processUntil([&] { return !publisher.Busy(); });
        EXPECT_EQ(host.errors, std::vector<std::string>{message}) << c.name;
        EXPECT_TRUE(host.Idle()) << c.name;
        EXPECT_TRUE(treeOf(dir.path()) == before) << c.name << ": something was written, moved or cleared";
        EXPECT_TRUE(host.opened.empty()) << c.name;
    }
    qputenv("XDG_DATA_HOME", savedData);
}

TEST_F(PublishTest, PicturesBesideWhatTheRunWritesArePublishedAndLeftAsTheyAre)
{
    // Photos in the album folder's root, a picture in images/ whose published
    // name is another file's, and the same picture twice at its published
    // place with resizing off: nothing of the project is written over.
    ForceDirectories(album("images"));
    // A photo in the album root, where only pages are written.
    const std::string root = album("root.jpg");
    gallerysupport::writeJpeg(root, 64, 48);
    TBitmap bitmap;
    bitmap.Allocate(40, 30, 3);
    const std::string png = album("images/drawing.png");
    WriteFileBytes(png, PngCodec().Encode(bitmap, TPictureMeta()));
    const std::string inPlace = album("images/p0.jpg");
    gallerysupport::writeJpeg(inPlace, 64, 48);
    // A picture of the same name from elsewhere, listed after the one in
    // place, is published beside it.
    ForceDirectories(dir.file("other"));
    const std::string namesake = dir.file("other/p0.jpg");
    gallerysupport::writeJpeg(namesake, 50, 40);
    // Sources that sit in the album folder, with their bytes before any run.
    const std::map<std::string, std::string> before = {
        {root, readFile(root)}, {png, readFile(png)}, {inPlace, readFile(inPlace)}};
    for (const bool resize : {false, true}) {
        props.ResizeImages = resize;
        // With resizing on only the root photo and the PNG are listed, since resizing the in-place
        // p0.jpg would be refused. With it off, p0.jpg is listed twice and its namesake after it.
        host.files = resize ? TFileList{root, png} : TFileList{root, png, inPlace, inPlace, namesake};
        TPublisher publisher(host);
        publish(publisher);
        EXPECT_TRUE(host.errors.empty()) << host.errors.front();
        for (const auto& [path, bytes] : before)
            EXPECT_TRUE(readFile(path) == bytes) << path << (resize ? " resized" : "");
        if (!resize) {
            // Traced by list order: the first in-place p0.jpg keeps p0.jpg, the second listing
            // gets p0_2.jpg as a copy, and other/p0.jpg gets p0_3.jpg.
            EXPECT_TRUE(readFile(album("images/p0_2.jpg")) == before.at(inPlace));
            EXPECT_TRUE(readFile(album("images/p0_3.jpg")) == readFile(namesake));
        }
        // drawing.png in images/ is published beside itself as drawing.jpg, leaving the PNG
        // untouched.
        EXPECT_EQ(FileTypeOfFile(album("images/drawing.jpg")), TImageFileType::JPEG);
        EXPECT_TRUE(fileExists(album("index.html")));
    }
}

TEST_F(PublishTest, TheRunLeavesAFolderNamedAlbumInTheTemporaryFolderAlone)
{
    // Under a shared temporary folder "album" may be anyone's.
    const std::string theirs = WithSlash(TempFolder) + "album/";
    // A stranger's folder under the shared temporary folder, with a file named like a style
    // template.
    ForceDirectories(theirs + "style");
    writeFile(theirs + "style/_index.tpl", "theirs");
    host.files = makePictures(2);
    TPublisher publisher(host);
    publish(publisher);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_TRUE(fileExists(album("index.html")));
    EXPECT_EQ(readFile(theirs + "style/_index.tpl"), "theirs");
    // The style went into a folder of the run's own, readable by this user only.
    const std::string ours = GetAlbumTempFolder();
    // The run's own temporary folder must be another folder than the stranger's, hold the unpacked
    // style, and have mode 0700.
    EXPECT_NE(ours, theirs);
    EXPECT_TRUE(fileExists(ours + "style/_index.tpl"));
    struct stat st {};
    ASSERT_EQ(::stat(ours.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The next run starts from an empty folder of its own, and theirs stays.
    publish(publisher);
    EXPECT_EQ(readFile(theirs + "style/_index.tpl"), "theirs");
    // The first run's folder is removed when the second run starts, while the stranger's file is
    // still unchanged.
    EXPECT_FALSE(DirectoryExists(ours)) << "the first run's folder went at the second Start";
    // Removes the second run's temporary folder, so the scratch area is left empty.
    DeleteAlbumTempFolder();
}
