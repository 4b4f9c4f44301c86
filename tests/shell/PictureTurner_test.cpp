// Turning the selected project pictures from the main window: the two
// actions and the help pane's links, the order of the turns, the preview
// and the thumbnails afterwards, the errors that end the loop, and the one
// message that names the pictures a turn or a save left as they were.

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <sys/stat.h>

#include "HelpPane.h"
#include "ImageIO.h"
#include "PictureSamples.h"
#include "PictureView.h"
#include "SearchInfo.h"
#include "ShellTestSupport.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using namespace testsupport;

namespace {

// When the file was last written, to the nanosecond.
int64_t WrittenAt(const std::string& file)
{
    // Zero-initialised so that a failed ::stat, whose result is not checked here, yields a time of
    // 0 rather than leftover stack contents.
    struct stat st {};
    ::stat(file.c_str(), &st);
    // Seconds are scaled to nanoseconds before the fraction is added. For example, 2 s and 500 ns
    // give 2000000500. A 64-bit value holds that scale for centuries, so comparing two results
    // orders the writes.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reports a file's width and height from the parameters TImageIO reads from it, with no bitmap
// kept. A quarter turn shows up as the two numbers swapped, for example 64 x 48 becoming 48 x 64.
QSize SizeOf(const std::string& file)
{
    TBitmap b;
    // The reader is bound to a local bitmap only because TImageIO needs one; only Params() is used
    // afterwards.
    TImageIO io(b);
    io.ReadInfoFromFile(file);
    return {io.Params().Width, io.Params().Height};
}

// Red where the picture starts (top left), gray elsewhere.
TBitmap Marked(int32_t w, int32_t h)
{
    // The picture starts all gray, then the loop paints the top-left quarter red. For 64 x 48 that
    // is x < 32 and y < 24. The tests find where that quarter ends up to tell a clockwise turn
    // from a counter-clockwise one.
    TBitmap b = Filled(w, h, 128, 128, 128);
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x) {
            // Three bytes per pixel: samples 0, 1 and 2 become full red, no green and no blue, the
            // order RedAt reads.
            uint8_t* p = b.Row(y) + size_t(x) * 3;
            p[0] = 255, p[1] = 0, p[2] = 0;
        }
    return b;
}

// The thresholds leave room for lossy saves. A red sample re-encoded as a JPEG still counts when
// it stays above 200, with green and blue below 60.
bool RedAt(const TBitmap& b, int32_t x, int32_t y)
{
    // Steps by b.Channels, so the same check reads three- and four-sample bitmaps.
    const uint8_t* p = b.Row(y) + size_t(x) * size_t(b.Channels);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

// Each test gets a fresh main window over a scratch home folder, with dialogs answered by script.
class PictureTurnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TVanteloAlbum>();
        window->show();
        // A failed wait aborts the test here, since key clicks and grabs need a window on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Short access to the window's generated widgets: the thumbnail view iemv, the preview ie, the
    // link source rv and the actions.
    Ui::TVanteloAlbum& ui() { return window->UI(); }

    // Pictures 64 x 48, 80 x 48, 96 x 48, ... in the project view.
    std::vector<std::string> Pictures(std::vector<std::string> names)
    {
        // Each file is written first and then appended, so row i of the project view is always
        // files[i].
        std::vector<std::string> files;
        for (size_t i = 0; i < names.size(); ++i) {
            files.push_back(home.file(names[i]));
            // Widths grow by 16 per index at a fixed height of 48, so every picture is landscape
            // and of its own size. Index 3 is 112 x 48, which a turn makes 48 x 112.
            TBitmap b = Marked(64 + 16 * int32_t(i), 48);
            EXPECT_TRUE(TImageIO(b).SaveToFile(files.back()));
            ui().iemv->AppendImage(QString::fromStdString(files.back()));
        }
        return files;
    }

    // Makes the first listed row the current image, then adds every listed row to the selection.
    // The order given does not matter: {3, 0, 1} reads back as {0, 1, 3}.
    void Select(std::initializer_list<int> rows)
    {
        TThumbnailView& view = *ui().iemv;
        // Dereferences the list's first element, so the list must not be empty.
        view.SetSelectedImage(*rows.begin());
        for (int row : rows)
            view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
    }

    // Members are destroyed in reverse order, so the window goes first, while the scripted dialogs
    // and the scratch folder it may still touch are alive.
    ScratchHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TVanteloAlbum> window;
};

} // namespace

// Ctrl+R turns rows 0, 1 and 3 clockwise and leaves the unselected row 2 byte for byte as it was.
TEST_F(PictureTurnerTest, ThreeSelectedPicturesAreTurnedInIndexOrder)
{
    const auto files = Pictures({"a.jpg", "b.png", "c.JPG", "d.jpg"});
    const std::string untouched = readFile(files[2]);
    Select({3, 0, 1});
    // The selection reads back sorted, which is the order the turns are expected to follow.
    ASSERT_EQ(ui().iemv->SelectedImages(), (QList<int>{0, 1, 3}));
    // The key click only reaches the window's shortcut once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);

    EXPECT_TRUE(dialogs.errors.empty());
    // Row i was (64 + 16i) x 48 and must now be 48 x (64 + 16i). For row 3 that is 48 x 112.
    for (int i : {0, 1, 3})
        EXPECT_EQ(SizeOf(files[size_t(i)]), QSize(48, 64 + 16 * i)) << i;
    EXPECT_EQ(readFile(files[2]), untouched);
    // File times have the kernel's tick as their grain: writes within one
    // tick share a time, so only a reversed order shows.
    EXPECT_LE(WrittenAt(files[0]), WrittenAt(files[1]));
    // Checking 0 before 1 and 1 before 3 covers the index order. Equal times are accepted because
    // of the timestamp grain.
    EXPECT_LE(WrittenAt(files[1]), WrittenAt(files[3]));
    // The preview ends on the last one turned: clockwise, its red corner
    // is now at the top right.
    const TBitmap& shown = ui().ie->Bitmap();
    // 48 x 112 is row 3's turned size, so the preview holds the last picture turned.
    ASSERT_EQ(QSize(shown.Width, shown.Height), QSize(48, 112));
    // Width - 4 and 4 sample well inside the corners, away from any blending at the red quarter's
    // edges.
    EXPECT_TRUE(RedAt(shown, shown.Width - 4, 4));
    EXPECT_FALSE(RedAt(shown, 4, 4));
}

TEST_F(PictureTurnerTest, LinksAndActionsTurnLeftAndRight)
{
    const auto files = Pictures({"a.jpg", "b.png"});
    // One way of turning: its label for the trace, the call that starts it, and the corner where
    // the red quarter must end.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool redTopRight;  // clockwise from the picture as made
    };
    // The Jump signals with 0 and 1 stand for the help pane's Left and Right links. The two
    // actions turn the same ways.
    const std::vector<Step> steps = {
        {"link Left", [&] { emit ui().rv->Jump(0); }, false},
        {"link Right", [&] { emit ui().rv->Jump(1); }, true},
        {"Rotate CCW", [&] { ui().aRotateLeft->trigger(); }, false},
        {"Rotate CW", [&] { ui().aRotateRight->trigger(); }, true},
    };
    // Each file is rewritten before every step, so each turn starts from the picture as made and
    // not from the previous step's result.
    for (const Step& step : steps) {
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(std::string(step.what) + " " + files[i]);
            TBitmap fresh = Marked(64 + 16 * int32_t(i), 48);
            ASSERT_TRUE(TImageIO(fresh).SaveToFile(files[i]));
            ui().iemv->SetSelectedImage(int(i));
            step.run();
            TBitmap turned;
            TImageIO(turned).LoadFromFile(files[i]);
            // Width 48 proves a quarter turn happened. The two corner checks below tell its
            // direction.
            ASSERT_EQ(turned.Width, 48);
            // Counter-clockwise the red corner goes to the bottom left.
            EXPECT_EQ(RedAt(turned, turned.Width - 4, 4), step.redTopRight);
            EXPECT_EQ(RedAt(turned, 4, turned.Height - 4), !step.redTopRight);
        }
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PictureTurnerTest, TheThumbnailShowsTheTurnedFile)
{
    Pictures({"a.jpg"});
    TThumbnailView& view = *ui().iemv;
    // Thumbnails are made in the background, so the test waits up to 30 s for the first one before
    // comparing sides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ImageThumbnailReady(0); }, 30000));
    ASSERT_GT(view.ImageThumbnail(0).width(), view.ImageThumbnail(0).height());
    view.SetSelectedImage(0);
    ui().aRotateLeft->trigger();
    // The wait ends only when a portrait thumbnail is ready, so a thumbnail still showing the old
    // landscape picture keeps it waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.ImageThumbnailReady(0) && view.ImageThumbnail(0).width() < view.ImageThumbnail(0).height(); },
        30000));
    int w = 0, h = 0, depth = 0;
    // The stored original size must follow the file as well, now 48 x 64.
    ASSERT_TRUE(view.ImageOriginalInfo(0, w, h, depth));
    EXPECT_EQ(QSize(w, h), QSize(48, 64));
}

TEST_F(PictureTurnerTest, NothingHappensWithoutPicturesOrSelection)
{
    // With no pictures at all, both actions must return without touching anything or showing an
    // error.
    for (QAction* action : {ui().aRotateLeft, ui().aRotateRight})
        action->trigger();
    const auto files = Pictures({"a.jpg", "b.png"});
    const std::string a = readFile(files[0]), b = readFile(files[1]);
    // -1 clears the selection, so the links that follow have nothing to act on.
    ui().iemv->SetSelectedImage(-1);
    emit ui().rv->Jump(0);
    emit ui().rv->Jump(1);
    // 7 is an index with no link action behind it, and it must be ignored as well.
    emit ui().rv->Jump(7);
    EXPECT_EQ(readFile(files[0]), a);
    EXPECT_EQ(readFile(files[1]), b);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PictureTurnerTest, AnUnwritableFileEndsTheLoopWithItsError)
{
    const auto files = Pictures({"a.jpg", "b.jpg", "c.jpg"});
    // The middle picture is far larger than the others: a file size limit
    // between them lets the first be written and stops the second.
    WriteJpeg(files[1], PhotoLike(512, 384));
    // Both copies are taken after the rewrite, so the checks compare against the large middle
    // picture.
    const std::string b = readFile(files[1]), c = readFile(files[2]);
    Select({0, 1, 2});
    {
        // The limit lasts until the closing brace. Half the size of the large file stops its
        // turned copy, while the small first picture still fits.
        FileSizeLimit limit(b.size() / 2);
        ui().aRotateRight->trigger();
    }
    // Exactly one error: the loop stops at the failed write instead of going on to the third
    // picture.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot create file"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(SizeOf(files[0]), QSize(48, 64));
    EXPECT_EQ(readFile(files[1]), b);
    // The third picture is small enough to fit under the limit. It is unchanged only because the
    // loop ended before it.
    EXPECT_EQ(readFile(files[2]), c);
}

TEST_F(PictureTurnerTest, APictureThatCannotBeLoadedIsNeverWrittenOver)
{
    // PNG is used so the damaged file below fails to load, not to save.
    const auto files = Pictures({"a.png", "b.png", "c.png"});
    writeFile(files[1], "damaged");
    const std::string c = readFile(files[2]);
    Select({0, 1, 2});
    ui().aRotateLeft->trigger();
    // The load failure is reported once and ends the loop, so the third picture is never reached.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(SizeOf(files[0]), QSize(48, 64));
    // The damaged bytes remain as written: a picture that fails to load is never saved over.
    EXPECT_EQ(readFile(files[1]), "damaged");
    EXPECT_EQ(readFile(files[2]), c);
    // The preview shows the last picture that was turned.
    EXPECT_EQ(ui().ie->Bitmap().Width, 48);
    EXPECT_EQ(ui().ie->Bitmap().Height, 64);
}

// Among many selected pictures, the error box says which one is damaged.
TEST_F(PictureTurnerTest, TheErrorBoxNamesTheDamagedPicture)
{
    const auto files = Pictures({"a.jpg", "b.jpg", "c.jpg"});
    writeFile(files[1], "this is no picture");
    // The message quotes the file's path, then gives the decoder's own words for the bad start of
    // the file.
    const std::string expected = "\"" + files[1] + "\": Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68";
    Select({0, 1, 2});
    ui().aRotateLeft->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // The comparison is exact, so any change to the message's wording or quoting fails here.
    EXPECT_EQ(dialogs.errors[0].toStdString(), expected);

    // This time search information is saved instead of a turn made, and it must stop on the same
    // file with the same message.
    Select({1, 2});
    window->findChild<QLineEdit*>(QStringLiteral("FInfoNameEdit"))->setText(QStringLiteral("Beach"));
    // Jump(2) saves the name typed into the name field into the selected pictures, as the last
    // test shows.
    emit ui().rv->Jump(2);
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[1].toStdString(), expected);
    // The failed save left the damaged file untouched.
    EXPECT_EQ(readFile(files[1]), "this is no picture");
}

TEST_F(PictureTurnerTest, PicturesLeftAsTheyAreAreNamedInOneMessage)
{
    // Two pictures that can be turned, ahead of the ones that must be left alone.
    const auto files = Pictures({"a.png", "b.jpg"});
    // A Targa picture is read here but not written; the others would lose
    // frames, sample bits or transparency.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0x20};
    // 24 bytes of pixel samples follow the header, all of the same value.
    tga += std::string(4 * 2 * 3, '\x40');
    writeFile(home.file("t.tga"), tga);
    ui().iemv->AppendImage(QString::fromStdString(home.file("t.tga")));
    ForceDirectories(home.file("unkept"));
    // Each sample picture comes with its path and the exact line the turn must report for it.
    const std::vector<TUnkeptPicture> unkept = MakeUnkeptPictures(home.file("unkept"));
    // before[0] holds the Targa file, and before[i + 1] holds unkept[i], in the order they enter
    // the view.
    std::vector<std::string> before = {tga};
    // The expected text follows view order: a heading line, the Targa line, then one TurnLine per
    // sample picture.
    QString expected = QStringLiteral("These pictures were left as they are:\nt.tga: TGA pictures cannot be written by "
                                      "this program");
    for (const TUnkeptPicture& picture : unkept) {
        ui().iemv->AppendImage(QString::fromStdString(picture.Path));
        before.push_back(readFile(picture.Path));
        expected += '\n' + QString::fromStdString(picture.TurnLine);
    }
    TThumbnailView& view = *ui().iemv;
    view.SetSelectedImage(0);
    // A single range from row 0 to the last row selects every picture at once.
    view.selectionModel()->select(QItemSelection(view.model()->index(0, 0), view.model()->index(view.ImageCount() - 1, 0)),
                                  QItemSelectionModel::Select);
    ui().aRotateLeft->trigger();

    // All the pictures left alone are gathered into this one warning instead of one box each.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, expected);
    EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Attention"));
    EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::Warning);
    // Leaving a picture alone is not an error, so the error list stays empty.
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(SizeOf(files[0]), QSize(48, 64));
    // Both turnable pictures were turned even though pictures after them were skipped.
    EXPECT_EQ(SizeOf(files[1]), QSize(48, 80));
    EXPECT_EQ(readFile(home.file("t.tga")), before[0]);
    for (size_t i = 0; i < unkept.size(); ++i)
        EXPECT_EQ(readFile(unkept[i].Path), before[i + 1]) << unkept[i].Path;
}

TEST_F(PictureTurnerTest, AnErrorAfterPicturesLeftAsTheyAreShowsBoth)
{
    const auto files = Pictures({"a.png"});
    ForceDirectories(home.file("unkept"));
    const std::vector<TUnkeptPicture> unkept = MakeUnkeptPictures(home.file("unkept"));
    // Uses the first sample picture, so MakeUnkeptPictures must return at least one.
    ui().iemv->AppendImage(QString::fromStdString(unkept[0].Path));
    // This path is never created, so reaching it ends the loop with an open error.
    ui().iemv->AppendImage(QString::fromStdString(home.file("missing.png")));
    Select({0, 1, 2});
    ui().aRotateRight->trigger();
    // The warning for the picture left before the failure is still shown, next to the error.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text,
              QStringLiteral("These pictures were left as they are:\n") + QString::fromStdString(unkept[0].TurnLine));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot open file"))) << dialogs.errors[0].toStdString();
    // The picture ahead of both was turned.
    EXPECT_EQ(SizeOf(files[0]), QSize(48, 64));
}

TEST_F(PictureTurnerTest, SavingSearchInformationNamesThePicturesLeftInOneMessage)
{
    // Four formats: the expected message shows PNG and GIF cannot hold search information, while
    // JPEG and TIFF can.
    const auto files = Pictures({"a.jpg", "b.png", "c.tif", "d.gif"});
    Select({0, 1, 2, 3});
    // The name typed here is what Jump(2) below writes into the pictures.
    window->findChild<QLineEdit*>(QStringLiteral("FInfoNameEdit"))->setText(QStringLiteral("Beach"));
    const std::string png = readFile(files[1]), gif = readFile(files[3]);
    emit ui().rv->Jump(2);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // Only the PNG and GIF lines appear, in view order, under the same heading the turns use.
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("These pictures were left as they are:\n"
                                                    "b.png: PNG pictures cannot hold search information\n"
                                                    "d.gif: GIF pictures cannot hold search information"));
    EXPECT_TRUE(dialogs.errors.empty());
    // The pictures that cannot hold the information keep their bytes exactly.
    EXPECT_EQ(readFile(files[1]), png);
    EXPECT_EQ(readFile(files[3]), gif);
    // Indices 0 and 2 are the JPEG and the TIFF, which must now carry the name.
    for (const size_t i : {0, 2}) {
        std::string name, keywords, category;
        ReadSearchInfo(files[i], name, keywords, category);
        EXPECT_EQ(name, "Beach") << files[i];
    }
}
