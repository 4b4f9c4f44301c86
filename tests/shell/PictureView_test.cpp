// The picture widget: where the picture goes, smooth scaling made once per
// size, the background, loading and its failures.

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BitmapImage.h"
#include "PictureSamples.h"
#include "PictureView.h"

using namespace testsupport;

namespace {

// Each case gives the widget size, the picture size and whether the picture is fitted, together
// with the rectangle where it must be drawn.
TEST(PictureViewTest, FitsOrCentresThePicture)
{
    struct Case {
        QSize widget, picture;
        bool autoFit;
        QRect expected;
    };
    // Worked cases. 1600 x 1200 fitted into 184 scales by 0.115 to 184 x 138, at y = (184 - 138) /
    // 2 = 23. Unfitted, the same picture is centred at (184 - 1600) / 2 = -708 and (184 - 1200) /
    // 2 = -508. 3000 x 2 in 300 x 10 would be 0.2 high, is kept at 1, and sits at (10 - 1) / 2 =
    // 4.
    const std::vector<Case> cases = {
        {{184, 184}, {1600, 1200}, true, {0, 23, 184, 138}},
        {{184, 184}, {100, 400}, true, {69, 0, 46, 184}},
        {{200, 200}, {50, 40}, true, {0, 20, 200, 160}},  // enlarged to fit
        {{97, 97}, {97, 97}, true, {0, 0, 97, 97}},
        {{200, 200}, {50, 40}, false, {75, 80, 50, 40}},
        {{184, 184}, {1600, 1200}, false, {-708, -508, 1600, 1200}},
        {{300, 10}, {3000, 2}, true, {0, 4, 300, 1}},  // never thinner than a pixel
    };
    // A new view per case, so no scaled image or fit setting carries over between cases.
    for (const Case& c : cases) {
        TPictureView view;
        view.resize(c.widget);
        view.SetAutoFit(c.autoFit);
        view.SetBitmap(Filled(c.picture.width(), c.picture.height(), 90, 90, 90));
        EXPECT_EQ(view.PictureRect(), c.expected) << c.picture.width() << "x" << c.picture.height();
        // The image made for display has exactly the size it is drawn at, so painting copies it
        // without scaling it again.
        EXPECT_EQ(view.ShownImage().size(), c.expected.size());
    }
    TPictureView empty;
    empty.resize(100, 100);
    // With no picture set, the rectangle is empty.
    EXPECT_TRUE(empty.PictureRect().isEmpty());
}

TEST(PictureViewTest, PaintsThePictureOnTheBackgroundAndRescalesAfterAResize)
{
    TPictureView view;
    view.resize(150, 75);
    view.SetBackground(QColor(10, 20, 30));
    // Red everywhere at first; the loop below turns the right half blue.
    TBitmap half = Filled(100, 100, 250, 0, 0);  // red with a blue right half
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            half.Row(y)[3 * x] = 0, half.Row(y)[3 * x + 2] = 250;
    // Set before show(), so the first paint already holds the picture.
    view.SetBitmap(half);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QImage shot = view.grab().toImage();
    // 100 x 100 fitted into 150 x 75 becomes 75 x 75, at x = (150 - 75) / 2 = 37 in integer
    // division.
    ASSERT_EQ(view.PictureRect(), QRect(37, 0, 75, 75));
    // x = 5 and x = 145 lie outside 37..112, so they show the background colour.
    EXPECT_EQ(shot.pixelColor(5, 37), QColor(10, 20, 30));
    EXPECT_EQ(shot.pixelColor(145, 37), QColor(10, 20, 30));
    // x = 45 falls in the picture's red left half and x = 105 in its blue right half.
    EXPECT_EQ(shot.pixelColor(45, 37), QColor(250, 0, 0));
    EXPECT_EQ(shot.pixelColor(105, 37), QColor(0, 0, 250));
    // Smooth scaling blends where the halves meet.
    bool blended = false;
    // The scaled image is searched directly, so the check does not depend on how the widget is
    // painted.
    shot = view.ShownImage();
    for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, 37);
        blended = blended || (c.red() > 20 && c.blue() > 20);
    }
    EXPECT_TRUE(blended);

    view.resize(400, 300);
    // The view may need time to rebuild its scaled image after a resize, so the test waits up to
    // 30 s for the new size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.ShownImage().size() == QSize(300, 300); }, 30000));
    // 300 x 300 is centred in 400 at x = (400 - 300) / 2 = 50.
    EXPECT_EQ(view.PictureRect(), QRect(50, 0, 300, 300));
}

TEST(PictureViewTest, PicturesWithTransparencyShowTheBackground)
{
    TPictureView view;
    view.resize(50, 50);
    // Four samples per pixel; the loop below sets every fourth byte, the alpha, to 0.
    TBitmap clear = Filled(50, 50, 255, 0, 0, 4);
    for (size_t i = 3; i < clear.Pixels.size(); i += 4)
        clear.Pixels[i] = 0;
    view.SetBitmap(clear);
    // No background was set, and a fully transparent picture shows white in the middle.
    EXPECT_EQ(view.grab().toImage().pixelColor(25, 25), QColor(Qt::white));
}

TEST(PictureViewTest, LoadsFilesWithTheirParamsAndKeepsThePictureWhenLoadingFails)
{
    ScratchDir dir;
    TPictureMeta meta;
    // Two IPTC entries are stored and marked modified so the JPEG writer includes them.
    meta.IPTC.Add(2, 120, "A caption");
    meta.IPTC.Add(2, 25, "keyword");
    meta.IPTC.SetModified(true);
    WriteJpeg(dir.file("good.jpg"), PhotoLike(640, 480), meta);
    writeFile(dir.file("bad.jpg"), "not a picture at all");

    TPictureView view;
    view.resize(184, 184);
    // 184 x 184 fits the 640 x 480 picture to 184 x 138, at y = 23.
    view.LoadFromFile(dir.file("good.jpg"));
    EXPECT_EQ(view.Bitmap().Width, 640);
    EXPECT_EQ(view.Bitmap().Height, 480);
    EXPECT_EQ(view.Params().Width, 640);
    EXPECT_EQ(view.Params().BitDepth, 24);
    const TIPTCList& iptc = view.Params().Meta.IPTC;
    ASSERT_GE(iptc.IndexOf(2, 120), 0);
    EXPECT_EQ(iptc.StringAt(iptc.IndexOf(2, 120)), "A caption");
    EXPECT_EQ(view.PictureRect(), QRect(0, 23, 184, 138));

    // A copy of the samples, to prove below that the failed loads changed nothing.
    const std::vector<uint8_t> pixels = view.Bitmap().Pixels;
    // Undecodable content and a missing file are expected to throw different exception types.
    EXPECT_THROW(view.LoadFromFile(dir.file("bad.jpg")), EImageError);
    EXPECT_THROW(view.LoadFromFile(dir.file("missing.jpg")), Exception);
    // After both failures the view still holds the first picture, its parameters and its scaled
    // image.
    EXPECT_EQ(view.Bitmap().Width, 640);
    EXPECT_TRUE(view.Bitmap().Pixels == pixels);
    EXPECT_EQ(view.Params().Meta.IPTC.StringAt(view.Params().Meta.IPTC.IndexOf(2, 120)), "A caption");
    EXPECT_EQ(view.ShownImage().size(), QSize(184, 138));
}

TEST(BitmapImageTest, CopiesAndViewsKeepTheSamples)
{
    TBitmap rgb = Filled(3, 2, 1, 2, 3);
    // Byte 6 of row 1 is the first sample of pixel x = 2, so pixel (2, 1) becomes (200, 2, 3).
    rgb.Row(1)[6] = 200;
    const QImage copy = BitmapToQImage(rgb);
    ASSERT_EQ(copy.size(), QSize(3, 2));
    // Three samples per pixel convert to an opaque 32-bit format.
    EXPECT_EQ(copy.format(), QImage::Format_RGB32);
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(copy.pixelColor(2, 1), QColor(200, 2, 3));
    // Both conversions must read the samples the same way.
    EXPECT_EQ(BitmapAsQImage(rgb).pixelColor(2, 1), QColor(200, 2, 3));

    TBitmap rgba = Filled(2, 2, 10, 20, 30, 4);
    // In a four-sample bitmap, byte 3 of row 0 is the alpha of pixel (0, 0).
    rgba.Row(0)[3] = 128;
    const QImage withAlpha = BitmapToQImage(rgba);
    // Four samples per pixel keep their alpha, so (0, 0) reads back as 128.
    EXPECT_EQ(withAlpha.format(), QImage::Format_ARGB32);
    EXPECT_EQ(withAlpha.pixelColor(0, 0), QColor(10, 20, 30, 128));
    EXPECT_EQ(BitmapAsQImage(rgba).pixelColor(0, 0), QColor(10, 20, 30, 128));

    // An empty bitmap gives a null image from both conversions instead of a zero-sized one.
    EXPECT_TRUE(BitmapToQImage(TBitmap()).isNull());
    EXPECT_TRUE(BitmapAsQImage(TBitmap()).isNull());
}

} // namespace
