// The style preview beside the wizard on the offscreen platform: opening
// and closing it with its button, following the style box, the hidden
// state its own close box leaves, and its picture at its own size.

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "WizardFixture.h"
#include "ui_uThemePreview.h"
#include "uThemePreview.h"

using testsupport::writeFile;
using wizardtest::WizardTest;

namespace {

// Every test starts with three styles, and only default and midnight get a picture. Plain
// deliberately has none, so the tests can check that the previous picture stays when a style has
// nothing to show. Red and blue are far apart, so Near can always tell them apart.
class ThemePreviewTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetStyles({"default", "midnight", "plain"});
        WritePreview("default", Qt::red);
        WritePreview("midnight", Qt::blue);
    }

    // The colour the preview shows at a point of its picture control.
    static QColor Shown(const QPoint& at = {100, 80})
    {
        // The control's rendering is grabbed and one pixel is read. The default point (100, 80)
        // lies inside the 200 x 167 window size asserted in the first test.
        return fThemePreview->UI().iThemePreview->grab().toImage().pixelColor(at);
    }

    static bool Near(const QColor& a, const QColor& b)
    {
        // The tolerance of under 24 per channel absorbs the drift of a compressed .jpg preview.
        // For example, red read back as (250, 10, 3) still matches Qt::red, but blue (0, 0, 255)
        // fails on both its red and blue channels.
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
};

} // namespace

TEST_F(ThemePreviewTest, OpensBesideTheWizardAndFollowsTheStyleBox)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    // The preview window exists only while it is open, so before the first press the shared
    // pointer is empty.
    EXPECT_EQ(fThemePreview, nullptr);
    ui.sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    EXPECT_TRUE(fThemePreview->isVisible());
    EXPECT_EQ(fThemePreview->windowTitle(), QStringLiteral("Preview"));
    EXPECT_TRUE(fThemePreview->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(fThemePreview->size(), QSize(200, 167));
    // The window sits against the right edge of the wizard's frame, at the wizard's y. For
    // example, a wizard at (100, 50) with a frame 400 wide puts the preview at (500, 50).
    EXPECT_EQ(fThemePreview->pos(), QPoint(wizard->x() + wizard->frameGeometry().width(), wizard->y()));
    // The style box starts on default, so the first picture is red.
    EXPECT_TRUE(Near(Shown(), Qt::red));

    // Changing the style box loads the picture straight away, since it is checked without waiting
    // for events.
    ui.cbStyle->setCurrentIndex(ui.cbStyle->findText("midnight"));
    EXPECT_TRUE(Near(Shown(), Qt::blue));
    // A style without a picture: the previous one stays.
    ui.cbStyle->setCurrentIndex(ui.cbStyle->findText("plain"));
    EXPECT_TRUE(Near(Shown(), Qt::blue));

    // Typed: loaded as soon as the text names a picture.
    ui.cbStyle->setEditText("defaul");
    // "defaul" names no picture, so midnight's blue stays.
    EXPECT_TRUE(Near(Shown(), Qt::blue));
    ui.cbStyle->setEditText("default");
    EXPECT_TRUE(Near(Shown(), Qt::red));

    // The button closes it again.
    ui.sbPreview->click();
    // Pressing the button again clears the shared pointer rather than just hiding the window.
    EXPECT_EQ(fThemePreview, nullptr);
}

TEST_F(ThemePreviewTest, AStyleWithoutPictureOpensAnEmptyWindow)
{
    auto wizard = MakeWizard(true);
    wizard->UI().cbStyle->setCurrentIndex(wizard->UI().cbStyle->findText("plain"));
    wizard->UI().sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    EXPECT_TRUE(fThemePreview->isVisible());
    // A null pixmap means the window opened with no picture loaded.
    EXPECT_TRUE(fThemePreview->UI().iThemePreview->pixmap().isNull());
}

TEST_F(ThemePreviewTest, ALargePictureShowsItsTopLeftPart)
{
    WritePreview("default", Qt::darkGreen, {400, 300}, true);
    auto wizard = MakeWizard(true);
    wizard->UI().sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    // The pixmap keeps the picture's full 400 x 300 size, larger than the 200 x 167 window, rather
    // than being scaled down to it.
    EXPECT_EQ(fThemePreview->UI().iThemePreview->pixmap().size(), QSize(400, 300));
    EXPECT_TRUE(Near(Shown({5, 5}), Qt::darkGreen));
    EXPECT_TRUE(Near(Shown({30, 30}), Qt::darkGreen));
    // Green near the corner and white further in hold only if the picture is drawn from its
    // top-left corner without shrinking.
    EXPECT_TRUE(Near(Shown({60, 60}), Qt::white));
}

TEST_F(ThemePreviewTest, NextClosesItAndBackDoesNotReopenIt)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    ui.sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    // A QPointer turns null when its object is deleted, so the check below proves that Next
    // destroyed the window rather than hiding it.
    QPointer<TfThemePreview> first = fThemePreview;
    ui.bNext2->click();
    EXPECT_EQ(fThemePreview, nullptr);
    EXPECT_TRUE(first.isNull());
    ui.bPrev->click();
    // Going back does not recreate the preview; only the button does.
    EXPECT_EQ(fThemePreview, nullptr);
    ui.sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    EXPECT_TRUE(fThemePreview->isVisible());
    // When it is reopened, it is placed beside the wizard again.
    EXPECT_EQ(fThemePreview->pos(), QPoint(wizard->x() + wizard->frameGeometry().width(), wizard->y()));
}

TEST_F(ThemePreviewTest, ItsOwnCloseBoxOnlyHidesIt)
{
    auto wizard = MakeWizard(true);
    QToolButton* button = wizard->UI().sbPreview;
    button->click();
    ASSERT_NE(fThemePreview, nullptr);
    QPointer<TfThemePreview> preview = fThemePreview;
    preview->close();
    EXPECT_FALSE(preview.isNull());
    EXPECT_FALSE(preview->isVisible());
    // close() only hides the window: the object lives on and the shared pointer still points at
    // it. The button therefore acts on the pointer, not on whether the window is visible.
    EXPECT_EQ(fThemePreview, preview.data());

    // The next press frees the hidden window and shows nothing ...
    button->click();
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(fThemePreview, nullptr);
    // ... the one after opens it again.
    button->click();
    ASSERT_NE(fThemePreview, nullptr);
    EXPECT_TRUE(fThemePreview->isVisible());
}

TEST_F(ThemePreviewTest, GoesWithTheWizard)
{
    auto wizard = MakeWizard(true);
    wizard->UI().sbPreview->click();
    QPointer<TfThemePreview> preview = fThemePreview;
    ASSERT_FALSE(preview.isNull());
    // Destroying the wizard deletes the preview and clears the shared pointer too.
    wizard.reset();
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(fThemePreview, nullptr);
}

TEST_F(ThemePreviewTest, AnUnreadablePictureIsReportedAndTheOldOneStays)
{
    // Plain now has a .jpg that cannot be decoded, which turns the earlier "no picture" case into
    // a failed load.
    writeFile(program + "styles/plain.jpg", "not a picture");
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    ui.sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    ui.cbStyle->setCurrentIndex(ui.cbStyle->findText("plain"));
    // The failed load is reported through exactly one error dialog.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(Near(Shown(), Qt::red));

    // Opened on such a style, the window still shows, empty.
    ui.sbPreview->click();
    // The first press closes the preview and the second reopens it on plain, which reports the
    // failure a second time.
    ui.sbPreview->click();
    EXPECT_EQ(dialogs.errors.size(), 2u);
    ASSERT_NE(fThemePreview, nullptr);
    EXPECT_TRUE(fThemePreview->isVisible());
    EXPECT_TRUE(fThemePreview->UI().iThemePreview->pixmap().isNull());
}

TEST_F(ThemePreviewTest, AStyleNamedInUpperCaseIsListedOnceAndShowsItsPicture)
{
    // Files from a system that ignores letter case: UPPER.CAB, UPPER.cab
    // and the preview UPPER.JPG.
    testsupport::writeFile(program + "styles/UPPER.CAB", "");
    testsupport::writeFile(program + "styles/UPPER.cab", "");
    WritePreview("UPPER", Qt::green);
    // The preview is renamed so that its extension is in upper case. The test stops if the rename
    // fails (a nonzero return).
    ASSERT_EQ(std::rename((program + "styles/UPPER.jpg").c_str(), (program + "styles/UPPER.JPG").c_str()), 0);
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    QStringList listed;
    for (int i = 0; i < ui.cbStyle->count(); ++i)
        listed << ui.cbStyle->itemText(i);
    // UPPER.CAB and UPPER.cab give one entry. The order is that of a case-insensitive comparison,
    // since a byte-wise one would put "UPPER" first.
    EXPECT_EQ(listed, (QStringList{"default", "midnight", "plain", "UPPER"}));
    ui.sbPreview->click();
    ASSERT_NE(fThemePreview, nullptr);
    // Default is still selected when the preview opens, so it shows red before switching.
    EXPECT_TRUE(Near(Shown(), Qt::red));
    ui.cbStyle->setCurrentIndex(ui.cbStyle->findText("UPPER"));
    EXPECT_TRUE(Near(Shown(), Qt::green));
}
