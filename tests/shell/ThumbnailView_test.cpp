// The thumbnail view: its item list and selection, thumbnails made in the
// background with the pictures' own facts, unreadable files, the cache
// bound, painting locks and the view going away while pictures load.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PictureSamples.h"
#include "ThumbnailCache.h"
#include "ThumbnailDelegate.h"
#include "ThumbnailView.h"

using namespace testsupport;

namespace {

// This is a generous limit for decoding in the background. qWaitFor returns false when it runs
// out, so the checks fail instead of hanging.
constexpr int kWaitMs = 20000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The colour at the centre of an image.
QColor CentreColour(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

class ThumbnailViewTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Each test gets a fresh view. Keeping it in a unique_ptr lets a test destroy and replace it.
    std::unique_ptr<TThumbnailView> view = std::make_unique<TThumbnailView>();

    std::string Jpeg(const std::string& name, const TBitmap& bitmap)
    {
        const std::string path = dir.file(name);
        // Writing again under the same name overwrites the file, which AChangedFileIsMadeAgain
        // relies on.
        WriteJpeg(path, bitmap);
        return path;
    }

    // Appends an item as the program does: position on top, the file name
    // part below on its colour.
    int Append(const std::string& path)
    {
        const int idx = view->AppendImage(Q(path));
        // The top text records the position at which the item was appended, so later deletes and
        // moves can be traced by those numbers.
        view->SetImageTopText(idx, QString::number(idx));
        view->SetImageBottomText(idx, QFileInfo(Q(path)).fileName(), QColor(0xD0, 0xEF, 0xEF));
        return idx;
    }

    void Show(int width = 600, int height = 400)
    {
        view->resize(width, height);
        view->show();
        // The test waits until the window is exposed, so that clicks and grabs hit items that have
        // been laid out and painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Polls until the item's thumbnail is ready, returning false if kWaitMs passes first.
    bool WaitReady(int idx) { return QTest::qWaitFor([&] { return view->ImageThumbnailReady(idx); }, kWaitMs); }

    QModelIndex Index(int idx) const { return view->model()->index(idx, 0); }

    void Click(int idx, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Clicks the centre of the item's visual rectangle, in viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(Index(idx)).center());
    }

    QStringList TopTexts() const
    {
        QStringList texts;
        for (int i = 0; i < view->ImageCount(); ++i)
            texts << view->ImageTopText(i);
        return texts;
    }

    // The box a picture is drawn into, in the viewport's coordinates.
    QRect PictureBox(int idx) const
    {
        // The delegate's own geometry functions are used: first the cell within the item rectangle
        // for the current thumbnail size, then the picture area within that cell given the font
        // metrics.
        const QRect cell = TThumbnailDelegate::CellRect(view->visualRect(Index(idx)), view->ThumbSize());
        return TThumbnailDelegate::PictureRect(cell, view->fontMetrics());
    }
};

TEST_F(ThumbnailViewTest, ItemsKeepTheirTextsThroughAppendDeleteAndMove)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Append(dir.file("p" + std::to_string(i) + ".jpg")), i);
    EXPECT_EQ(view->ImageCount(), 5);
    EXPECT_EQ(view->ImageFileName(2), Q(dir.file("p2.jpg")));
    EXPECT_EQ(view->ImageBottomText(2), "p2.jpg");
    EXPECT_EQ(view->ImageBottomColor(2), QColor(0xD0, 0xEF, 0xEF));
    // An index past the last item gives an empty name rather than failing.
    EXPECT_EQ(view->ImageFileName(5), QString());

    // Removing positions 1 and 3, the higher first: the rest keep their
    // numbers.
    view->DeleteImage(3);
    view->DeleteImage(1);
    EXPECT_EQ(TopTexts(), QStringList({"0", "2", "4"}));

    // A move takes the item out and inserts it at the target index: [0, 2, 4] becomes [2, 4, 0].
    view->MoveImage(0, 2);
    EXPECT_EQ(TopTexts(), QStringList({"2", "4", "0"}));
    EXPECT_EQ(view->ImageFileName(2), Q(dir.file("p0.jpg")));

    // The same file twice is two items.
    Append(dir.file("p2.jpg"));
    EXPECT_EQ(view->ImageCount(), 4);
    // The fourth item is p2.jpg again, the same file as the item now at position 0.
    EXPECT_EQ(view->ImageFileName(3), view->ImageFileName(0));

    view->Clear();
    EXPECT_EQ(view->ImageCount(), 0);
    // Clearing the view also resets the selection to -1.
    EXPECT_EQ(view->SelectedImage(), -1);
}

TEST_F(ThumbnailViewTest, MovesTakeTheSelectionAlong)
{
    struct Case {
        int from, to;
        QStringList order;
    };
    // Each case traces a removal followed by an insertion at the target. For example, 4 to 1 turns
    // 0 1 2 3 4 into 0 4 1 2 3. Equal indexes, a negative source and a target past the end (5 of 5
    // items) leave the order unchanged.
    const std::vector<Case> cases = {
        {0, 2, {"1", "2", "0", "3", "4"}},
        {4, 1, {"0", "4", "1", "2", "3"}},
        {2, 3, {"0", "1", "3", "2", "4"}},
        {3, 2, {"0", "1", "3", "2", "4"}},
        {2, 2, {"0", "1", "2", "3", "4"}},
        {-1, 0, {"0", "1", "2", "3", "4"}},
        {0, 5, {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        view->Clear();
        for (int i = 0; i < 5; ++i)
            Append(dir.file("p" + std::to_string(i) + ".jpg"));
        // The selection is put on the moved item when its index is valid, and otherwise on item 0,
        // so each case checks that the selection follows the same item.
        const int selected = c.from >= 0 && c.from < 5 ? c.from : 0;
        view->SetSelectedImage(selected);
        view->MoveImage(c.from, c.to);
        EXPECT_EQ(TopTexts(), c.order) << c.from << " to " << c.to;
        const int now = view->SelectedImage();
        ASSERT_GE(now, 0) << c.from << " to " << c.to;
        EXPECT_EQ(view->ImageTopText(now), QString::number(selected)) << c.from << " to " << c.to;
        EXPECT_EQ(view->SelectedImages(), QList<int>({now}));
    }
}

TEST_F(ThumbnailViewTest, SelectionByClicksAndKeys)
{
    for (int i = 0; i < 6; ++i)
        Append(dir.file("p" + std::to_string(i) + ".jpg"));
    Show();
    QSignalSpy selects(view.get(), &TThumbnailView::ImageSelect);

    Click(4);
    Click(0, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedImage(), 2);
    // The list of selected pictures is in ascending order whatever the click order, while the
    // current picture is the one clicked last.
    EXPECT_EQ(view->SelectedImages(), QList<int>({0, 2, 4}));
    ASSERT_EQ(selects.count(), 3);
    EXPECT_EQ(selects.at(0).at(0).toInt(), 4);
    EXPECT_EQ(selects.at(1).at(0).toInt(), 0);
    EXPECT_EQ(selects.at(2).at(0).toInt(), 2);

    // Moving the current picture with several selected: the selection
    // travels, the current one becomes the picture selected first.
    view->MoveImage(2, 5);
    // Starting from 0 1 2 3 4 5 with {0, 2, 4} selected, moving 2 to 5 gives 0 1 3 4 5 2. The
    // selected items then sit at 0, 3 and 5, and the current one is "4", the first clicked.
    EXPECT_EQ(view->SelectedImages(), QList<int>({0, 3, 5}));
    EXPECT_EQ(view->ImageTopText(view->SelectedImage()), "4");
    EXPECT_EQ(selects.count(), 3) << "a move is not a selection";

    // Shift extends from the current picture.
    Click(1);
    Click(3, Qt::ShiftModifier);
    // Shift+click selects the whole range from the current picture (1) to 3.
    EXPECT_EQ(view->SelectedImages(), QList<int>({1, 2, 3}));

    QTest::keyClick(view.get(), Qt::Key_Right);
    // The Right arrow moves on from the current picture 3 to 4, selects only 4 and signals it.
    EXPECT_EQ(view->SelectedImages(), QList<int>({4}));
    EXPECT_EQ(selects.last().at(0).toInt(), 4);

    selects.clear();
    view->SetSelectedImage(1);
    EXPECT_EQ(view->SelectedImages(), QList<int>({1}));
    // Selecting in code also emits exactly one signal.
    ASSERT_EQ(selects.count(), 1);
    EXPECT_EQ(selects.at(0).at(0).toInt(), 1);

    view->SetSelectedImage(-1);
    EXPECT_EQ(view->SelectedImage(), -1);
    EXPECT_TRUE(view->SelectedImages().isEmpty());

    // Without multi-select a Ctrl click still selects one picture only.
    view->SetMultiSelect(false);
    Click(0);
    Click(5, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedImages(), QList<int>({5}));

    QSignalSpy doubles(view.get(), &TThumbnailView::ImageDblClick);
    const QPoint third = view->visualRect(Index(3)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    // A click comes first, as a real user's double click would be delivered. Only the double click
    // adds an ImageDblClick signal.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 3);
}

TEST_F(ThumbnailViewTest, ChoosingTheSelectedPictureAgainIsASelectionToo)
{
    for (int i = 0; i < 3; ++i)
        Append(dir.file("p" + std::to_string(i) + ".jpg"));
    Show();
    QSignalSpy selects(view.get(), &TThumbnailView::ImageSelect);

    Click(1);
    Click(1);
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
    // Clicking the selected picture again, Return and keypad Enter each signal picture 1, four
    // signals in all.
    ASSERT_EQ(selects.count(), 4);
    for (const QList<QVariant>& signal : selects)
        EXPECT_EQ(signal.at(0).toInt(), 1);

    // One signal a click: a click on another picture of a selection, and
    // none for a Ctrl+click that leaves no picture chosen.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(selects.count(), 5);
    // A second Ctrl+click takes 2 out again and leaves no current picture.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedImage(), -1);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // With no current picture, Return emits nothing.
    EXPECT_EQ(selects.count(), 5);
    Click(1);
    EXPECT_EQ(selects.count(), 6);
}

TEST_F(ThumbnailViewTest, DeletingSelectedPicturesLeavesNoneSelected)
{
    for (int i = 0; i < 5; ++i)
        Append(dir.file("p" + std::to_string(i) + ".jpg"));
    Show();
    Click(1);
    Click(3, Qt::ControlModifier);
    const QList<int> selected = view->SelectedImages();
    // The selected indexes come in ascending order ({1, 3}), so walking them backwards deletes 3
    // before 1 and keeps each remaining index valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        view->DeleteImage(*it);
    EXPECT_EQ(TopTexts(), QStringList({"0", "2", "4"}));
    EXPECT_TRUE(view->SelectedImages().isEmpty());
    EXPECT_EQ(view->SelectedImage(), -1);
}

TEST_F(ThumbnailViewTest, CaptionFactsComeFromTheFileAndThumbnailsFitTheBox)
{
    struct Case {
        std::string name;
        TBitmap bitmap;
        int width, height, bitDepth;
        // The EXIF orientation a camera tagged the photo with.
        int orientation = 1;
    };
    std::vector<Case> cases;
    cases.push_back({"photo.jpg", PhotoLike(1600, 1200), 1600, 1200, 24});
    cases.push_back({"tall.jpg", PhotoLike(300, 900), 300, 900, 24});
    cases.push_back({"small.png", PhotoLike(40, 30, 4), 40, 30, 32});
    // Phone and camera photos stored landscape: shown and told as they
    // stand, mirrored ones too.
    cases.push_back({"portrait.jpg", PhotoLike(1600, 1200), 1200, 1600, 24, 6});
    cases.push_back({"portrait8.jpg", PhotoLike(1600, 1200), 1200, 1600, 24, 8});
    cases.push_back({"upsidedown.jpg", PhotoLike(1600, 1200), 1600, 1200, 24, 3});
    cases.push_back({"mirrored.jpg", PhotoLike(1600, 1200), 1200, 1600, 24, 7});
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        // The codec is chosen from the path's extension, so small.png is written as a PNG.
        WriteFileBytes(path, CodecFor(FileTypeOfPath(path)).Encode(c.bitmap, {}));
        if (c.orientation != 1) {
            // exiftool changes the file in place (-n writes the numeric tag), and a nonzero exit
            // stops the test.
            ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-n",
                                              "-Orientation=" + std::to_string(c.orientation), path}),
                      0);
        }
        Append(path);
    }
    // The main window's caption handler.
    QObject::connect(view.get(), &TThumbnailView::BeforeImageDraw, view.get(), [this](int idx) {
        int w = 0, h = 0, depth = 0;
        if (view->ImageOriginalInfo(idx, w, h, depth))
            view->SetImageInfoText(idx, QString("%1x%2x%3bit").arg(w).arg(h).arg(depth));
    });
    Show();

    const QSize box = view->ThumbBox();
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case& c = cases[size_t(i)];
        ASSERT_TRUE(WaitReady(i)) << c.name;
        int w = 0, h = 0, depth = 0;
        // The reported size is the picture as it stands after orientation, not as it is stored.
        ASSERT_TRUE(view->ImageOriginalInfo(i, w, h, depth)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        EXPECT_EQ(depth, c.bitDepth) << c.name;

        const QSize thumb = view->ImageThumbnail(i).size();
        // The box is unchanged by expandedTo only if the thumbnail is no larger than the box in
        // either dimension.
        EXPECT_TRUE(box.expandedTo(thumb) == box) << c.name << " is larger than its box";
        if (c.width <= box.width() && c.height <= box.height()) {
            EXPECT_EQ(thumb, QSize(c.width, c.height)) << c.name << " was enlarged";
        } else {
            // A larger picture is shrunk until it touches the box on one side. Its aspect must
            // stay within 0.05, for example 1600 / 1200 = 1.33.
            EXPECT_TRUE(thumb.width() == box.width() || thumb.height() == box.height()) << c.name;
            EXPECT_NEAR(double(thumb.width()) / thumb.height(), double(c.width) / c.height, 0.05) << c.name;
        }
        const QString caption = QString("%1x%2x%3bit").arg(c.width).arg(c.height).arg(c.bitDepth);
        // The caption appears only after the thumbnail has been drawn, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->ImageInfoText(i) == caption; }, kWaitMs)) << c.name;
    }
    EXPECT_EQ(view->ImageInfoText(0), "1600x1200x24bit");
}

TEST_F(ThumbnailViewTest, TheSameFileIsDecodedOnceForAllItsItems)
{
    const std::string path = Jpeg("same.jpg", Filled(200, 100, 200, 30, 30));
    for (int i = 0; i < 12; ++i)
        Append(path);
    Show();
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(WaitReady(i));
    // An equal cacheKey means both items share the same image data, which is how the test shows
    // the file was decoded once.
    EXPECT_EQ(view->ImageThumbnail(0).cacheKey(), view->ImageThumbnail(11).cacheKey());
    const QColor colour = CentreColour(view->ImageThumbnail(5));
    EXPECT_GT(colour.red(), 150);
    EXPECT_LT(colour.blue(), 80);
}

TEST_F(ThumbnailViewTest, UnreadableFilesShowThePlaceholder)
{
    writeFile(dir.file("broken.jpg"), "this is not a picture");
    const std::vector<uint8_t> png = PngCodec().Encode(PhotoLike(64, 48), {});
    // Only the first half of the PNG's bytes is kept. For example, 1000 bytes become 500.
    WriteFileBytes(dir.file("truncated.png"), std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    const std::string good = Jpeg("good.jpg", Filled(64, 48, 255, 255, 255));
    Append(dir.file("broken.jpg"));
    Append(dir.file("missing.jpg"));
    Append(dir.file("truncated.png"));
    // Names of pictures that are no files: the loading neither waits for a
    // writer nor reads without end.
    for (const NotAFile& entry : makeNotFiles(dir.path()))
        Append(entry.Path);
    Append(good);
    Show();
    // Six items are waited for and the first five must be unreadable, so the test assumes
    // makeNotFiles yields two entries.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(WaitReady(i));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(view->ImageUnreadable(i)) << i;
        EXPECT_TRUE(view->ImageThumbnail(i).isNull()) << i;
        int w = 0, h = 0, depth = 0;
        EXPECT_FALSE(view->ImageOriginalInfo(i, w, h, depth)) << i;
    }
    EXPECT_FALSE(view->ImageUnreadable(5));

    // The placeholder is drawn where the picture would be; a white picture
    // leaves its box white.
    const QImage shot = view->viewport()->grab().toImage();
    auto darkPixels = [&](const QRect& box) {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += qGray(shot.pixel(x, y)) < 200;
        return count;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(darkPixels(PictureBox(i)), 30) << i;
    // The good picture is white, so no dark pixel falls in its box. This also shows the box leaves
    // out the caption text.
    EXPECT_EQ(darkPixels(PictureBox(5)), 0);
}

TEST_F(ThumbnailViewTest, AChangedFileIsMadeAgain)
{
    const std::string path = Jpeg("turned.jpg", Filled(64, 48, 220, 20, 20));
    Append(path);
    Append(path);
    Show();
    ASSERT_TRUE(WaitReady(0));
    EXPECT_GT(CentreColour(view->ImageThumbnail(0)).red(), 150);

    Jpeg("turned.jpg", Filled(48, 64, 20, 20, 220));
    // Items 0 and 1 share the path, so updating item 1 must also refresh item 0. The new file is
    // also a different size (48 x 64) and a different colour.
    view->UpdateImage(1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !view->ImageThumbnail(0).isNull() && CentreColour(view->ImageThumbnail(0)).blue() > 150;
    }, kWaitMs));
    int w = 0, h = 0, depth = 0;
    ASSERT_TRUE(view->ImageOriginalInfo(0, w, h, depth));
    EXPECT_EQ(QSize(w, h), QSize(48, 64));
}

TEST_F(ThumbnailViewTest, InfoTextSetWhileDrawingDoesNotPaintAgainAndAgain)
{
    Append(Jpeg("a.jpg", Filled(32, 32, 10, 200, 10)));
    int draws = 0;
    QObject::connect(view.get(), &TThumbnailView::BeforeImageDraw, view.get(), [&](int idx) {
        // A different text at every drawing.
        view->SetImageInfoText(idx, QString::number(++draws));
    });
    Show();
    ASSERT_TRUE(WaitReady(0));
    // The handler sets a new text at every draw. If setting the text during a draw caused another
    // paint, draws would keep rising between the two rounds of event processing below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return draws > 0; }, kWaitMs));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const int settled = draws;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(draws, settled);
    EXPECT_EQ(view->ImageInfoText(0), QString::number(draws));
}

TEST_F(ThumbnailViewTest, LockedViewDoesNotPaintUntilTheLastUnlock)
{
    // The file does not exist, so the item becomes ready quickly as unreadable.
    Append(dir.file("none.jpg"));
    Show();
    ASSERT_TRUE(WaitReady(0));
    QSignalSpy draws(view.get(), &TThumbnailView::BeforeImageDraw);
    view->LockUpdate();
    view->LockUpdate();
    view->SetImageTopText(0, "changed");
    view->UnlockUpdate();
    // Locks are counted: two locks need two unlocks before painting resumes.
    EXPECT_TRUE(view->UpdateLocked());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(draws.count(), 0);
    view->UnlockUpdate();
    EXPECT_FALSE(view->UpdateLocked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return draws.count() > 0; }, kWaitMs));
    view->UnlockUpdate();  // one too many does no harm
    EXPECT_FALSE(view->UpdateLocked());
}

TEST_F(ThumbnailViewTest, OnlyWhatIsVisibleAndCachedIsMadeAndScrollingBringsTheRest)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 120; ++i) {
        paths.push_back(Jpeg("n" + std::to_string(i) + ".jpg", Filled(120, 90, uint8_t(i * 2), 100, 50)));
        Append(paths.back());
    }
    const QSize box = view->ThumbBox();
    // Room for about 24 thumbnails: the prefetch takes half of it.
    view->SetCacheLimit(qint64(box.width()) * box.height() * 4 * 24);
    Show(400, 300);
    const QList<int> top = view->VisibleImages();
    ASSERT_FALSE(top.isEmpty());
    ASSERT_LT(top.size(), 24);
    for (int idx : top)
        ASSERT_TRUE(WaitReady(idx)) << idx;
    QCoreApplication::processEvents();
    int made = 0;
    for (int i = 0; i < view->ImageCount(); ++i)
        made += view->ImageThumbnailReady(i);
    // Only the visible items plus the prefetch may be made, so at most the 24 the cache holds.
    EXPECT_LE(made, 24);
    EXPECT_FALSE(view->ImageThumbnailReady(119));

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const QList<int> bottom = view->VisibleImages();
    // Scrolling to the end brings the last item into view, and it is then made.
    ASSERT_TRUE(bottom.contains(119));
    for (int idx : bottom)
        ASSERT_TRUE(WaitReady(idx)) << idx;
}

TEST_F(ThumbnailViewTest, GoingAwayWhileLoadingIsClean)
{
    const std::string big = Jpeg("big.jpg", PhotoLike(2400, 1800));
    std::vector<std::string> paths;
    // Sixteen copies of a 2400 x 1800 picture keep the background decoding busy while the view is
    // cleared or destroyed.
    for (int i = 0; i < 16; ++i) {
        paths.push_back(dir.file("copy" + std::to_string(i) + ".jpg"));
        QFile::copy(Q(big), Q(paths.back()));
    }
    for (int round = 0; round < 3; ++round) {
        // Assigning a new view destroys the previous round's view.
        view = std::make_unique<TThumbnailView>();
        for (const std::string& p : paths)
            Append(p);
        Show();
        QCoreApplication::processEvents();
        if (round == 1) {
            // Cleared while loading: nothing of the old list comes back.
            view->Clear();
            Append(Jpeg("after.jpg", Filled(50, 50, 0, 0, 250)));
            ASSERT_TRUE(WaitReady(0));
            EXPECT_EQ(view->ImageCount(), 1);
            // The only item is the new blue picture; no result from the old list took its place.
            EXPECT_GT(CentreColour(view->ImageThumbnail(0)).blue(), 150);
        }
        view.reset();
        // Results still queued from the loading arrive after the view is gone, and the test
        // expects them to be absorbed.
        QCoreApplication::processEvents();
    }
}

TEST(ThumbnailCacheTest, DropsTheLeastRecentlyUsedByBytes)
{
    auto image = [](int side) {
        QImage i(side, side, QImage::Format_RGB32);
        i.fill(Qt::gray);
        return i;
    };
    const QSize box(10, 10);
    // An RGB32 image takes 4 bytes a pixel, so 5 x 5 = 100 bytes.
    TThumbnailCache cache(250);  // two images of 5 x 5 (100 bytes each)
    cache.Insert({"a", box}, image(5));
    cache.Insert({"b", box}, image(5));
    // Find marks a as recently used, so inserting c drops b instead.
    EXPECT_FALSE(cache.Find({"a", box}).isNull());
    cache.Insert({"c", box}, image(5));
    EXPECT_TRUE(cache.Contains({"a", box}));
    EXPECT_FALSE(cache.Contains({"b", box}));
    EXPECT_TRUE(cache.Contains({"c", box}));
    EXPECT_EQ(cache.Bytes(), 200);

    // Replacing keeps the count of bytes right.
    cache.Insert({"c", box}, image(6));
    // The 6 x 6 image takes 144 bytes and replaces c's 100: 100 + 144 = 244.
    EXPECT_EQ(cache.Bytes(), 100 + 144);

    // Larger than the whole bound: not kept, nothing else lost.
    cache.Insert({"huge", box}, image(9));
    EXPECT_FALSE(cache.Contains({"huge", box}));
    // The 9 x 9 image takes 324 bytes, more than the 250 limit, so a and c stay.
    EXPECT_EQ(cache.Count(), 2);

    cache.Insert({"a", QSize(20, 20)}, image(2));
    cache.RemovePath("a");
    EXPECT_FALSE(cache.Contains({"a", box}));
    EXPECT_FALSE(cache.Contains({"a", QSize(20, 20)}));
    // RemovePath drops every entry for "a", whatever its box, which leaves c's 144 bytes.
    EXPECT_EQ(cache.Bytes(), 144);

    cache.SetLimit(0);
    // A limit of zero empties the cache.
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Bytes(), 0);
}

} // namespace
