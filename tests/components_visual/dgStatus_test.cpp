#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <set>
#include <string>

#include "StatusBar.h"
#include "dgStatus.h"

namespace {

// The square the size grip takes at the right end of the last panel.
constexpr int kGrip = 13;

// A window with the main window's status bar at its bottom (panel 0 and
// panel 1, each 200 wide) and a progress bar placed elsewhere on it.
class StatusHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        bar = new TStatusBar(&window);
        bar->setFixedHeight(22);
        bar->AddPanel(200);
        bar->AddPanel(200);
        layout->addWidget(bar);
        progress = new QProgressBar(&window);
        progress->setGeometry(kProgressBounds);
        window.resize(500, 150);
        window.show();
        layout->activate();
    }

    // Runs the bar's drawing, as a paint of the window does.
    QImage Paint() { return bar->grab().toImage(); }

    void ResizeWindow(int width)
    {
        window.resize(width, window.height());
        window.layout()->activate();
    }

    // Where the host puts its control in the panel.
    QRect Expected(int panel) const
    {
        QRect r = bar->PanelRect(panel);
        if (panel == bar->PanelCount() - 1 && bar->SizeGrip())
            r.setWidth(r.width() - kGrip);
        return r;
    }

    const QRect kProgressBounds{10, 10, 150, 20};
    QWidget window;
    TStatusBar* bar = nullptr;
    QProgressBar* progress = nullptr;
};

// The panels the handler was asked to draw, in one paint.
struct DrawLog {
    std::set<int> panels;
    TDrawPanelEvent Handler(QColor colour = Qt::red)
    {
        return [this, colour](TStatusBar& b, int index, const QRect& rect) {
            panels.insert(index);
            b.Canvas()->fillRect(rect, colour);
        };
    }
};

} // namespace

TEST_F(StatusHostTest, ControlFillsTheLastPanelUpToTheSizeGripWhateverTheOrderOfSetting)
{
    // C = Control, B = StatusBar, I = PanelIndex.
    for (const std::string order : {"CBI", "CIB", "BCI", "BIC", "ICB", "IBC"}) {
        SCOPED_TRACE(order);
        TdgStatusPanel host(&window);
        for (char step : order) {
            if (step == 'C')
                host.SetControl(progress);
            else if (step == 'B')
                host.SetStatusBar(bar);
            else
                host.SetPanelIndex(1);
        }
        Paint();
        EXPECT_EQ(bar->PanelStyle(1), psOwnerDraw);
        // Control and bar met while the index was still 0: panel 0 was the
        // target then and stays owner-drawn.
        EXPECT_EQ(bar->PanelStyle(0), order.back() == 'I' ? psOwnerDraw : psText);
        EXPECT_EQ(progress->parentWidget(), bar);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->geometry(), Expected(1));
        // The last panel reaches the bar's right edge (inside its 1-pixel
        // frame); the grip's 13 pixels stay free.
        EXPECT_EQ(progress->geometry().right(), bar->width() - 2 - kGrip);
        EXPECT_EQ(progress->geometry().left(), bar->PanelRect(1).left());
        bar->SetPanelStyle(0, psText);
        bar->SetPanelStyle(1, psText);
    }
    // The host has given the bar back at the end of each round.
    EXPECT_EQ(progress->parentWidget(), &window);
    EXPECT_EQ(progress->geometry(), kProgressBounds);
}

TEST_F(StatusHostTest, ControlFollowsThePanelWhenTheWindowIsResized)
{
    TdgStatusPanel host(&window);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    host.SetPanelIndex(1);
    for (int width : {500, 800, 420, 300}) {
        ResizeWindow(width);
        Paint();
        EXPECT_EQ(bar->width(), width);
        EXPECT_EQ(progress->geometry(), Expected(1)) << width;
        EXPECT_EQ(progress->geometry().right(), width - 2 - kGrip) << width;
    }
}

TEST_F(StatusHostTest, SizeGripRuleOnlyForTheLastPanelWithAGrip)
{
    struct Case {
        int panel;
        bool grip;
        int widthLoss;
    };
    for (const Case c : {Case{1, true, kGrip}, Case{1, false, 0}, Case{0, true, 0}, Case{0, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << " grip " << c.grip);
        bar->SetSizeGrip(c.grip);
        TdgStatusPanel host(&window);
        host.SetStatusBar(bar);
        host.SetControl(progress);
        host.SetPanelIndex(c.panel);
        Paint();
        const QRect panel = bar->PanelRect(c.panel);
        EXPECT_EQ(progress->geometry(), QRect(panel.left(), panel.top(), panel.width() - c.widthLoss, panel.height()));
    }
}

TEST_F(StatusHostTest, PanelIndexBeyondThePanelsNeverPlacesTheControl)
{
    TdgStatusPanel host(&window);
    host.SetPanelIndex(2);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    Paint();
    EXPECT_EQ(bar->PanelStyle(0), psText);
    EXPECT_EQ(bar->PanelStyle(1), psText);
    EXPECT_EQ(progress->parentWidget(), bar);
    EXPECT_EQ(progress->geometry(), kProgressBounds);
}

TEST_F(StatusHostTest, PanelIndex)
{
    TdgStatusPanel host(&window);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    host.SetPanelIndex(-5);
    EXPECT_EQ(host.PanelIndex(), 0);
    Paint();
    EXPECT_EQ(progress->geometry(), Expected(0));
    // A new target: the former one stays owner-drawn.
    host.SetPanelIndex(1);
    Paint();
    EXPECT_EQ(bar->PanelStyle(0), psOwnerDraw);
    EXPECT_EQ(bar->PanelStyle(1), psOwnerDraw);
    EXPECT_EQ(progress->geometry(), Expected(1));
}

TEST_F(StatusHostTest, SecondHostOfTheSameOwnerTakesTheControl)
{
    auto* first = new TdgStatusPanel(&window);
    first->SetStatusBar(bar);
    first->SetControl(progress);
    first->SetPanelIndex(1);
    auto* second = new TdgStatusPanel(&window);
    second->SetStatusBar(bar);
    second->SetPanelIndex(0);
    second->SetControl(progress);
    EXPECT_EQ(first->Control(), nullptr);
    EXPECT_EQ(second->Control(), progress);
    Paint();
    EXPECT_EQ(progress->geometry(), Expected(0));

    // A host of another owner does not take it away.
    QObject otherOwner;
    TdgStatusPanel stranger(&otherOwner);
    stranger.SetControl(progress);
    EXPECT_EQ(second->Control(), progress);
    stranger.SetControl(nullptr);

    // Destroying the hosts in either order leaves the control where it was.
    delete first;
    delete second;
    EXPECT_EQ(progress->parentWidget(), &window);
    EXPECT_EQ(progress->geometry(), kProgressBounds);
}

TEST_F(StatusHostTest, FreedControlLeavesHostEmptyAndOtherPanelsDrawnAsBefore)
{
    bar->AddPanel(100, psOwnerDraw);
    DrawLog log;
    bar->OnDrawPanel = log.Handler();
    TdgStatusPanel host(&window);
    host.SetPanelIndex(1);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    const QImage before = Paint();
    EXPECT_EQ(log.panels, (std::set<int>{2}));
    EXPECT_EQ(before.pixelColor(bar->PanelRect(2).center()), QColor(Qt::red));

    delete progress;
    EXPECT_EQ(host.Control(), nullptr);
    log.panels.clear();
    const QImage after = Paint();
    // Panel 1 stays owner-drawn, and with no control it goes on to the
    // former handler like every other panel.
    EXPECT_EQ(log.panels, (std::set<int>{1, 2}));
    EXPECT_EQ(after.pixelColor(bar->PanelRect(2).center()), QColor(Qt::red));
    EXPECT_EQ(after.copy(bar->PanelRect(0)), before.copy(bar->PanelRect(0)));
}

TEST_F(StatusHostTest, FormerDrawHandlerGetsEveryPanelButTheTarget)
{
    bar->SetPanelStyle(0, psOwnerDraw);
    bar->AddPanel(100, psOwnerDraw);
    DrawLog log;
    bar->OnDrawPanel = log.Handler();
    progress->hide();
    {
        TdgStatusPanel host(&window);
        host.SetControl(progress);
        host.SetPanelIndex(1);
        host.SetStatusBar(bar);
        Paint();
        EXPECT_EQ(log.panels, (std::set<int>{0, 2}));
        EXPECT_TRUE(progress->isVisible());

        // Leaving the bar gives it its handler back and the control its
        // parent, bounds and the visibility it had when the bar came: the
        // host had shown it by then.
        host.SetStatusBar(nullptr);
        log.panels.clear();
        Paint();
        EXPECT_EQ(log.panels, (std::set<int>{0, 1, 2}));
        EXPECT_EQ(progress->parentWidget(), &window);
        EXPECT_EQ(progress->geometry(), kProgressBounds);
        EXPECT_TRUE(progress->isVisible());

        host.SetStatusBar(bar);
        Paint();
        EXPECT_EQ(progress->geometry(), Expected(1));
        EXPECT_TRUE(progress->isVisible());
    }
    // Destroying the host gives back parent and bounds; the visibility the
    // control has stays.
    EXPECT_EQ(progress->parentWidget(), &window);
    EXPECT_EQ(progress->geometry(), kProgressBounds);
    EXPECT_TRUE(progress->isVisible());
    log.panels.clear();
    Paint();
    EXPECT_EQ(log.panels, (std::set<int>{0, 1, 2}));
}

TEST_F(StatusHostTest, EachAttachSavesTheVisibilityThatDetachingGivesBack)
{
    // A hidden control; C = Control, B = StatusBar, each setting an
    // attach. Clearing the control gives back what the last attach saw.
    struct Case {
        std::string order;
        bool visibleAfter;
    };
    for (const Case& c : {Case{"C", false}, Case{"BC", false}, Case{"CB", true}}) {
        SCOPED_TRACE(c.order);
        progress->hide();
        TdgStatusPanel host(&window);
        for (char step : c.order) {
            if (step == 'C')
                host.SetControl(progress);
            else
                host.SetStatusBar(bar);
        }
        EXPECT_TRUE(progress->isVisible());
        host.SetControl(nullptr);
        EXPECT_EQ(progress->parentWidget(), &window);
        EXPECT_EQ(progress->geometry(), kProgressBounds);
        EXPECT_EQ(progress->isVisible(), c.visibleAfter);
    }
}

TEST_F(StatusHostTest, WindowsAndStatusBarsAreRefused)
{
    TdgStatusPanel host(&window);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    host.SetPanelIndex(1);
    Paint();

    QMainWindow mainWindow;
    auto* dialog = new QDialog(&window);
    TStatusBar otherBar;
    auto* container = new QWidget(&window);
    auto* innerBar = new TStatusBar(container);
    innerBar->AddPanel(50);
    for (QWidget* refused : std::initializer_list<QWidget*>{&mainWindow, dialog, &otherBar, bar}) {
        SCOPED_TRACE(refused->metaObject()->className());
        host.SetControl(refused);
        EXPECT_EQ(host.Control(), nullptr);
        // The control hosted until then stays where it is.
        EXPECT_EQ(progress->parentWidget(), bar);
        EXPECT_EQ(progress->geometry(), Expected(1));
        host.SetControl(progress);
    }
    // A widget that holds the bar cannot go inside it.
    TdgStatusPanel inner(&window);
    inner.SetStatusBar(innerBar);
    inner.SetControl(container);
    EXPECT_EQ(inner.Control(), nullptr);
    inner.SetStatusBar(nullptr);
    inner.SetControl(container);
    inner.SetStatusBar(innerBar);
    EXPECT_EQ(inner.Control(), nullptr);
    EXPECT_EQ(container->parentWidget(), &window);
}

TEST_F(StatusHostTest, DestroyedStatusBarGivesTheControlBack)
{
    TdgStatusPanel host(&window);
    host.SetStatusBar(bar);
    host.SetControl(progress);
    host.SetPanelIndex(1);
    Paint();
    QPointer<QProgressBar> alive(progress);
    delete bar;
    EXPECT_EQ(host.StatusBar(), nullptr);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(host.Control(), progress);
    EXPECT_EQ(progress->parentWidget(), &window);
    EXPECT_EQ(progress->geometry(), kProgressBounds);
}

TEST_F(StatusHostTest, HostsChainedOnOneBarOutliveEachOther)
{
    // Two hosts on one bar, each installed over the handler before it;
    // the original handler draws panel 2.
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        auto* strip = new TStatusBar(&window);
        strip->resize(600, 22);
        strip->AddPanel(150);
        strip->AddPanel(150);
        strip->AddPanel(150, psOwnerDraw);
        DrawLog log;
        strip->OnDrawPanel = log.Handler();
        auto* c0 = new QProgressBar(&window);
        auto* c1 = new QProgressBar(&window);
        auto* first = new TdgStatusPanel(&window);
        first->SetStatusBar(strip);
        first->SetControl(c0);
        auto* second = new TdgStatusPanel(&window);
        second->SetStatusBar(strip);
        second->SetControl(c1);
        second->SetPanelIndex(1);
        strip->grab();
        EXPECT_EQ(log.panels, (std::set<int>{2}));
        EXPECT_EQ(c0->geometry(), strip->PanelRect(0));
        EXPECT_EQ(c1->geometry(), strip->PanelRect(1));

        TdgStatusPanel* gone = firstGoesFirst ? first : second;
        TdgStatusPanel* stays = firstGoesFirst ? second : first;
        QProgressBar* kept = firstGoesFirst ? c1 : c0;
        const int keptPanel = firstGoesFirst ? 1 : 0;
        delete gone;
        log.panels.clear();
        strip->resize(700, 22);
        strip->grab();
        EXPECT_EQ(log.panels, (std::set<int>{1 - keptPanel, 2}));
        EXPECT_EQ(kept->geometry(), strip->PanelRect(keptPanel));

        delete stays;
        log.panels.clear();
        strip->grab();
        EXPECT_EQ(log.panels, (std::set<int>{0, 1, 2}));
        delete strip;
    }
}
