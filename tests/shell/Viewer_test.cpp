// The viewer on a screen set by the test (1024 x 768): its size for
// pictures smaller and larger than the screen, never larger than the
// screen's free area, Enter and double clicks switching to the whole
// screen and back, Escape, and the state that outlives one viewer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <memory>

#include "PictureSamples.h"
#include "PictureView.h"
#include "ShellTestSupport.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"
#include "uViewer.h"

using namespace testsupport;

namespace {

const QRect kScreen(0, 0, 1024, 768);

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TfView::SetScreenArea(TfView::TScreenArea{kScreen, kScreen});
        // The flag outlives viewers: each test starts from a windowed one.
        if (TfView::FullScreen()) {
            TfView view;
            QTest::keyClick(&view, Qt::Key_Return);
        }
        ASSERT_FALSE(TfView::FullScreen());
    }
    void TearDown() override { TfView::SetScreenArea(std::nullopt); }

    // A viewer shown for a picture of the given size.
    std::unique_ptr<TfView> Viewer(int w, int h)
    {
        // Large pictures are plain: only their size matters here.
        preview.SetBitmap(w * h > 1000000 ? Filled(w, h, 40, 90, 160) : PhotoLike(w, h));
        preview.SetBackground(Qt::white);
        auto view = std::make_unique<TfView>();
        view->TakePicture(preview);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    TPictureView preview;
};

} // namespace

TEST(ViewerSize, OneToOneOnTheScreenHalfAndFittedBeyondItNeverLargerThanTheRoom)
{
    struct Case {
        QSize picture;
        QSize room;
        QSize client;
        bool fit;
    };
    const QSize screen(1024, 768);
    const Case cases[] = {
        {{640, 480}, {1024, 768}, {640, 480}, false},
        {{1024, 768}, {1024, 768}, {1024, 768}, false},
        {{1025, 600}, {1024, 768}, {512, 300}, true},
        {{600, 769}, {1024, 768}, {300, 384}, true},
        {{2048, 1536}, {1024, 768}, {1024, 768}, true},
        // Half of it is still larger than the screen: limited, aspect kept.
        {{4000, 3000}, {1024, 768}, {1024, 768}, true},
        {{4000, 3000}, {1024, 738}, {984, 738}, true},
        {{10000, 100}, {1024, 768}, {1024, 10}, true},
        // A frame and a panel leave less than the screen: a picture that
        // fits the screen but not the room is fitted too.
        {{1000, 700}, {1018, 680}, {971, 680}, true},
        // No free area told: the screen is the limit.
        {{2560, 1600}, {0, 0}, {1024, 640}, true},
        {{2560, 1600}, {1024, -20}, {1024, 640}, true},
    };
    for (const Case& c : cases) {
        const TViewerSize size = ViewerClientSize(c.picture, screen, c.room);
        EXPECT_EQ(size.Client, c.client) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(size.AutoFit, c.fit) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(ViewerTest, ASmallPictureIsShownOneToOneOnWhiteInTheMiddleOfTheScreen)
{
    auto view = Viewer(640, 480);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - View."));
    EXPECT_EQ(view->geometry(), QRect(192, 144, 640, 480));
    // Not resizable by the user.
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    TPictureView& shown = *view->ieView();
    EXPECT_EQ(shown.geometry(), QRect(0, 0, 640, 480));
    EXPECT_FALSE(shown.AutoFit());
    EXPECT_EQ(shown.PictureRect(), QRect(0, 0, 640, 480));
    EXPECT_EQ(shown.Background(), QColor(Qt::white));
    EXPECT_EQ(shown.grab().toImage().pixelColor(2, 2), shown.ShownImage().pixelColor(2, 2));
}

TEST_F(ViewerTest, LargerPicturesAreHalvedAndFittedButNeverLargerThanTheScreen)
{
    auto wide = Viewer(1025, 600);
    EXPECT_EQ(wide->geometry().size(), QSize(512, 300));
    EXPECT_TRUE(wide->ieView()->AutoFit());
    EXPECT_EQ(wide->ieView()->PictureRect(), QRect(0, 0, 512, 300));

    // Half of 4000 x 3000 is still larger than the screen: the window, its
    // frame included, takes no more than the screen's free area, and the
    // picture fills it, its aspect kept.
    const QRect panelled(0, 40, 1024, 728);
    for (const QRect& told : {kScreen, panelled, QRect()}) {
        TfView::SetScreenArea(TfView::TScreenArea{kScreen, told});
        auto huge = Viewer(4000, 3000);
        SCOPED_TRACE(told.height());
        // Where no free area is told, the screen is free.
        const QRect available = told.isEmpty() ? kScreen : told;
        EXPECT_TRUE(available.contains(huge->frameGeometry()));
        const QMargins frame = huge->windowHandle()->frameMargins();
        const QSize room = available.size().shrunkBy(frame);
        const QSize client = huge->geometry().size();
        EXPECT_TRUE(client.width() == room.width() || client.height() == room.height());
        EXPECT_NEAR(double(client.width()) / client.height(), 4.0 / 3.0, 0.01);
        EXPECT_TRUE(huge->ieView()->AutoFit());
        const QRect picture = huge->ieView()->PictureRect();
        EXPECT_LE(std::abs(picture.width() - client.width()) + std::abs(picture.height() - client.height()), 1);
    }
}

TEST_F(ViewerTest, EnterCoversTheScreenAndEnterAgainRestoresTheWindow)
{
    auto view = Viewer(640, 480);
    const QRect windowed = view->geometry();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(TfView::FullScreen());
    EXPECT_EQ(view->geometry(), kScreen);
    EXPECT_EQ(view->ieView()->geometry(), QRect(QPoint(0, 0), kScreen.size()));
    EXPECT_EQ(TfView::SavedRect(), windowed);
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_FALSE(TfView::FullScreen());
    EXPECT_EQ(view->geometry(), windowed);

    // A double click on the picture does the same.
    QTest::mouseDClick(view->ieView(), Qt::LeftButton);
    EXPECT_EQ(view->geometry(), kScreen);
    QTest::mouseDClick(view->ieView(), Qt::LeftButton);
    EXPECT_EQ(view->geometry(), windowed);
    // Other keys do nothing here.
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(view->geometry(), windowed);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ViewerTest, TheFlagAndTheSavedRectangleOutliveAViewerClosedWithEscape)
{
    auto first = Viewer(640, 480);
    const QRect firstWindow = first->geometry();
    QTest::keyClick(first.get(), Qt::Key_Return);
    QTest::keyClick(first.get(), Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->result(), QDialog::Rejected);
    EXPECT_TRUE(TfView::FullScreen());

    auto second = Viewer(320, 200);
    EXPECT_EQ(second->geometry(), QRect(352, 284, 320, 200));
    // The first Enter puts the window where the earlier viewer was; only
    // the second covers the screen.
    QTest::keyClick(second.get(), Qt::Key_Return);
    EXPECT_FALSE(TfView::FullScreen());
    EXPECT_EQ(second->geometry(), firstWindow);
    QTest::keyClick(second.get(), Qt::Key_Return);
    EXPECT_EQ(second->geometry(), kScreen);
}

TEST(ViewerFromTheWindow, FullscreenAndADoubleClickShowThePreviewsPicture)
{
    shelltest::ScratchHome home;
    shelltest::ScriptedDialogs dialogs;
    TfView::SetScreenArea(TfView::TScreenArea{kScreen, kScreen});
    TVanteloAlbum window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string file = home.file("p.jpg");
    WriteJpeg(file, PhotoLike(300, 200));
    window.UI().iemv->AppendImage(QString::fromStdString(file));
    window.UI().iemv->SetSelectedImage(0);

    for (int way = 0; way < 2; ++way) {
        QSize shown;
        QColor background;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            auto* view = qobject_cast<TfView*>(QApplication::activeModalWidget());
            if (!view)
                return;
            modal = true;
            shown = view->geometry().size();
            background = view->ieView()->Background();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        if (way == 0)
            window.UI().aFullScr->trigger();
        else
            emit window.UI().iemv->ImageDblClick(0);
        SCOPED_TRACE(way);
        EXPECT_TRUE(modal);
        EXPECT_EQ(shown, QSize(300, 200));
        EXPECT_EQ(background, QColor(Qt::white));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(dialogs.errors.empty());
    TfView::SetScreenArea(std::nullopt);
}

TEST(ViewerFromTheWindow, AnUnreadablePictureDoubleClickedShowsThePlaceholderQuietly)
{
    shelltest::ScratchHome home;
    shelltest::ScriptedDialogs dialogs;
    TfView::SetScreenArea(TfView::TScreenArea{kScreen, kScreen});
    TVanteloAlbum window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string file = home.file("damaged.jpg");
    writeFile(file, "not a picture at all");
    TThumbnailView& view = *window.UI().iemv;
    view.AppendImage(QString::fromStdString(file));

    bool placeholder = false;
    QSize shown;
    // Polls for the viewer: the double click runs events of its own first.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<TfView*>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        poll.stop();
        placeholder = viewer->ieView()->Unreadable();
        shown = viewer->geometry().size();
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    poll.start();
    const QPoint item = view.visualRect(view.model()->index(0, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, item);
    EXPECT_TRUE(placeholder);
    // The window's designed size, not a picture's.
    EXPECT_EQ(shown, QSize(343, 199));
    EXPECT_TRUE(dialogs.errors.empty());
    TfView::SetScreenArea(std::nullopt);
}
