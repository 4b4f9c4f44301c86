#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include "TestSupport.h"
#include "UrlLabel.h"

using testsupport::ScratchDir;

namespace {

const QColor kBlue(0, 0, 255), kFuchsia(255, 0, 255), kRed(255, 0, 0), kGreen(0, 128, 0), kYellow(255, 255, 0);

void Enter(QWidget& w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&w, &e);
}

void Leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

const QPoint kInside(5, 5), kOutside(-20, -20);

class UrlLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        label.setText("http://caption.example/");
        label.resize(200, 20);
        label.show();
    }

    bool Underlined() const { return label.font().underline(); }

    TUrlLabel label;
};

// A desktop handler of our own on PATH that writes each argument it gets
// as one line of a record file.
class DesktopHandler {
public:
    DesktopHandler() : oldPath_(qgetenv("PATH"))
    {
        const std::string script = dir_.file("xdg-open");
        testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + Record() + "\"\n");
        ::chmod(script.c_str(), 0755);
        qputenv("PATH", QByteArray::fromStdString(dir_.path()) + ":" + oldPath_);
    }
    ~DesktopHandler() { qputenv("PATH", oldPath_); }

    std::string Record() const { return dir_.file("opened.txt"); }

    // Every target opened so far. The handler runs on its own, so the
    // record is read once the expected number of lines is there.
    std::string Opened(int lines)
    {
        std::string text;
        (void)QTest::qWaitFor(
            [&] {
                text = testsupport::fileExists(Record()) ? testsupport::readFile(Record()) : "";
                return std::count(text.begin(), text.end(), '\n') >= lines;
            },
            5000);
        return text;
    }

private:
    ScratchDir dir_;
    QByteArray oldPath_;
};

} // namespace

TEST_F(UrlLabelTest, LaidOutLikeTheProgramsLinks)
{
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.BrowserState(), bsNormal);
    EXPECT_EQ(label.FontColor(), kBlue);
    EXPECT_EQ(label.HotTracking().ClickColor, kFuchsia);
    EXPECT_EQ(label.HotTracking().TrackColor, kRed);
    EXPECT_EQ(label.HotTracking().Underline, utTrack);
    EXPECT_EQ(label.URL(), "");
}

TEST_F(UrlLabelTest, ClickOpensUrlOrCaption)
{
    struct Case {
        const char* what;
        QString caption, url;
        TBrwsState state;
        QString opened;  // empty: nothing opened
    };
    const Case cases[] = {
        {"empty URL opens the caption", "http://caption.example/", "", bsNormal, "http://caption.example/"},
        {"blank URL opens the caption", "http://caption.example/", " \t ", bsNormal, "http://caption.example/"},
        {"URL wins over the caption", "Write to us", "mailto:support@example.org", bsNormal, "mailto:support@example.org"},
        {"target passed untrimmed", "x", "  mailto:a@example.org ", bsMaximized, "  mailto:a@example.org "},
        {"minimised opens as well", "http://min.example/", "", bsMinimized, "http://min.example/"},
        {"caption and URL blank", "  ", " ", bsNormal, ""},
        {"bsNone opens nothing", "http://none.example/", "mailto:none@example.org", bsNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopHandler handler;
        label.setText(c.caption);
        label.SetURL(c.url);
        label.SetBrowserState(c.state);
        QSignalSpy clicked(&label, &TUrlLabel::clicked);
        QTest::mouseClick(&label, Qt::LeftButton, {}, kInside);
        EXPECT_EQ(clicked.count(), 1);
        // A second label opens a marker after it: then the record holds
        // what the first click opened, if anything, beside the marker.
        TUrlLabel marker;
        marker.setText("marker");
        marker.Click();
        const std::string opened = handler.Opened(c.opened.isEmpty() ? 1 : 2);
        const std::string expected = c.opened.isEmpty() ? "marker\n" : c.opened.toStdString() + "\n";
        EXPECT_NE(opened.find(expected), std::string::npos) << opened;
        EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), c.opened.isEmpty() ? 1 : 2) << opened;
    }
}

TEST_F(UrlLabelTest, ReleaseOutsideTheLabelIsNoClick)
{
    QSignalSpy clicked(&label, &TUrlLabel::clicked);
    label.SetBrowserState(bsNone);
    QTest::mousePress(&label, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, kOutside);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&label, Qt::RightButton, {}, kInside);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(UrlLabelTest, ColourFollowsMouseAndButton)
{
    label.Loaded();
    Enter(label);
    EXPECT_EQ(label.FontColor(), kRed);
    EXPECT_TRUE(Underlined());
    QTest::mousePress(&label, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(label.FontColor(), kFuchsia);
    label.SetBrowserState(bsNone);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(label.FontColor(), kRed);

    // Pressed, dragged out and released outside: the normal colour.
    QTest::mousePress(&label, Qt::LeftButton, {}, kInside);
    Leave(label);
    EXPECT_EQ(label.FontColor(), kBlue);
    EXPECT_FALSE(Underlined());
    QTest::mouseRelease(&label, Qt::LeftButton, {}, kOutside);
    EXPECT_EQ(label.FontColor(), kBlue);

    // Other buttons change nothing.
    Enter(label);
    QTest::mousePress(&label, Qt::RightButton, {}, kInside);
    EXPECT_EQ(label.FontColor(), kRed);
    QTest::mouseRelease(&label, Qt::RightButton, {}, kInside);
    QTest::mousePress(&label, Qt::MiddleButton, {}, kInside);
    EXPECT_EQ(label.FontColor(), kRed);
    QTest::mouseRelease(&label, Qt::MiddleButton, {}, kInside);
    EXPECT_EQ(label.FontColor(), kRed);
}

TEST_F(UrlLabelTest, NormalColourIsTheOneTheLayoutGave)
{
    // Set by the layout, then changed in code: the label returns to the
    // layout's colour.
    label.SetFontColor(kGreen);
    label.Loaded();
    label.SetFontColor(kYellow);
    Enter(label);
    Leave(label);
    EXPECT_EQ(label.FontColor(), kGreen);

    // A window that never reports its layout: the colour at the first
    // polish, which comes before the first show.
    TUrlLabel polished;
    polished.SetFontColor(kGreen);
    polished.show();
    polished.SetFontColor(kYellow);
    Enter(polished);
    Leave(polished);
    EXPECT_EQ(polished.FontColor(), kGreen);

    // A label that is never polished keeps its starting blue, not black.
    TUrlLabel bare;
    Enter(bare);
    Leave(bare);
    EXPECT_EQ(bare.FontColor(), kBlue);
}

TEST_F(UrlLabelTest, UnderlineTracking)
{
    // A layout font that is underlined stays so until the mouse first
    // leaves; from then on only while the mouse is over the label.
    QFont f = label.font();
    f.setUnderline(true);
    label.setFont(f);
    label.Loaded();
    EXPECT_TRUE(Underlined());
    Enter(label);
    EXPECT_TRUE(Underlined());
    Leave(label);
    EXPECT_FALSE(Underlined());
    Enter(label);
    EXPECT_TRUE(Underlined());
    Leave(label);

    // utEver set value by value, as a layout does, adds nothing; assigned
    // as a whole it underlines, and leaving keeps it.
    label.HotTracking().Underline = utEver;
    EXPECT_FALSE(Underlined());
    THotTracking ever;
    ever.Underline = utEver;
    label.SetHotTracking(ever);
    EXPECT_TRUE(Underlined());
    Enter(label);
    Leave(label);
    EXPECT_TRUE(Underlined());
    EXPECT_EQ(label.FontColor(), kBlue);

    // utNever leaves the underline as it is; assigning it removes it.
    THotTracking never;
    never.Underline = utNever;
    never.TrackColor = kGreen;
    label.SetHotTracking(never);
    EXPECT_FALSE(Underlined());
    Enter(label);
    EXPECT_FALSE(Underlined());
    EXPECT_EQ(label.FontColor(), kGreen);
    f.setUnderline(true);
    label.setFont(f);
    Leave(label);
    EXPECT_TRUE(Underlined());
}

TEST_F(UrlLabelTest, AssignCopiesStateTrackingAndUrlOnly)
{
    TUrlLabel source;
    source.setText("source caption");
    source.SetURL("mailto:source@example.org");
    source.SetBrowserState(bsMinimized);
    source.HotTracking().ClickColor = kGreen;
    source.HotTracking().TrackColor = kYellow;
    source.HotTracking().Underline = utNever;
    source.SetFontColor(kGreen);

    label.Assign(source);
    EXPECT_EQ(label.URL(), "mailto:source@example.org");
    EXPECT_EQ(label.BrowserState(), bsMinimized);
    EXPECT_EQ(label.HotTracking().ClickColor, kGreen);
    EXPECT_EQ(label.HotTracking().TrackColor, kYellow);
    EXPECT_EQ(label.HotTracking().Underline, utNever);
    EXPECT_EQ(label.text(), "http://caption.example/");
    EXPECT_EQ(label.FontColor(), kBlue);
}
