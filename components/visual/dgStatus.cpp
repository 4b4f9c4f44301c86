#include "dgStatus.h"

#include <QDialog>
#include <QMainWindow>

namespace {
// The square the status bar's size grip takes at the end of its last panel.
constexpr int kSizeGripWidth = 13;

// Whether the widget shows once its parent does: its own visibility, not
// whether it is on the screen now.
bool VisibleFlag(const QWidget* w)
{
    if (w->isVisible())
        return true;
    if (w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return !w->isHidden();
    return !w->isWindow();
}

bool IsForm(const QWidget* w)
{
    return qobject_cast<const QMainWindow*>(w) || qobject_cast<const QDialog*>(w) ||
           (w->parentWidget() && w->isWindow());
}
} // namespace

// The handler a host installs in a status bar. It stays valid after the
// host is gone or has left the bar: it then passes every call to the
// handler it replaced, so a chain of hosts on one bar never calls into a
// host that no longer exists.
struct TdgStatusPanel::THostedDraw {
    QPointer<TdgStatusPanel> Host;
    quint64 Id = 0;
    TDrawPanelEvent Old;

    void operator()(TStatusBar& statusBar, int panelIndex, const QRect& rect) const
    {
        if (Host && Host->FInstallId == Id && Host->FStatusBar == &statusBar)
            Host->DrawPanel(statusBar, panelIndex, rect);
        else if (Old)
            Old(statusBar, panelIndex, rect);
    }
};

TdgStatusPanel::TdgStatusPanel(QObject* owner) : QObject(owner) {}

TdgStatusPanel::~TdgStatusPanel()
{
    if (FControl && (FSavedParent || !FSavedHadParent)) {
        const bool visible = VisibleFlag(FControl);
        FControl->setParent(FSavedParent);
        FControl->setGeometry(FSavedBounds);
        FControl->setVisible(visible);
    }
    if (FStatusBar)
        RestoreDrawPanel();
}

bool TdgStatusPanel::Refused(QWidget* value) const
{
    // Placing an ancestor of the bar inside the bar would make the widget
    // tree a circle.
    return IsForm(value) || qobject_cast<TStatusBar*>(value) || (FStatusBar && value->isAncestorOf(FStatusBar));
}

void TdgStatusPanel::SetControl(QWidget* value)
{
    if (value == FControl)
        return;
    if (value && Refused(value)) {
        FControl = nullptr;
        return;
    }
    DetachControl(false);
    if (value && parent()) {
        const auto others = parent()->findChildren<TdgStatusPanel*>(Qt::FindDirectChildrenOnly);
        for (TdgStatusPanel* other : others)
            if (other != this && other->FControl == value)
                other->SetControl(nullptr);
    }
    FControl = value;
    AttachControl();
    RepaintBar();
}

void TdgStatusPanel::SetStatusBar(TStatusBar* value)
{
    if (value == FStatusBar)
        return;
    if (FStatusBar) {
        RestoreDrawPanel();
        disconnect(FStatusBar, &TStatusBar::Destroying, this, &TdgStatusPanel::StatusBarDestroying);
        DetachControl(false);
    }
    FStatusBar = value;
    if (!value)
        return;
    if (FControl && FControl->isAncestorOf(value)) {
        DetachControl(false);
        FControl = nullptr;
    }
    FOldDrawPanel = value->OnDrawPanel;
    value->OnDrawPanel = THostedDraw{this, ++FInstallId, FOldDrawPanel};
    connect(value, &TStatusBar::Destroying, this, &TdgStatusPanel::StatusBarDestroying, Qt::UniqueConnection);
    AttachControl();
    RepaintBar();
}

void TdgStatusPanel::SetPanelIndex(int value)
{
    if (value < 0)
        value = 0;
    if (value == FPanelIndex)
        return;
    FPanelIndex = value;
    MakeOwnerDraw();
    RepaintBar();
}

void TdgStatusPanel::DrawPanel(TStatusBar& statusBar, int panelIndex, const QRect& rect)
{
    if (FControl && panelIndex == FPanelIndex) {
        int width = rect.width();
        if (panelIndex == statusBar.PanelCount() - 1 && statusBar.SizeGrip())
            width -= kSizeGripWidth;
        FControl->setGeometry(rect.left(), rect.top(), width, rect.height());
    } else if (FOldDrawPanel) {
        FOldDrawPanel(statusBar, panelIndex, rect);
    }
}

void TdgStatusPanel::AttachControl()
{
    if (!FControl)
        return;
    // Saved at every attach, as parent and bounds are: after the control
    // met a status bar, what is given back is the state it had then.
    FSavedVisible = VisibleFlag(FControl);
    FSavedParent = FControl->parentWidget();
    FSavedHadParent = FSavedParent != nullptr;
    FSavedBounds = FControl->geometry();
    connect(FControl, &QObject::destroyed, this, &TdgStatusPanel::ControlDestroyed, Qt::UniqueConnection);
    if (FStatusBar) {
        FControl->setParent(FStatusBar);
        MakeOwnerDraw();
    }
    FControl->setVisible(true);
}

void TdgStatusPanel::DetachControl(bool controlDestroyed)
{
    // A control being destroyed is no longer whole: nothing of it is touched.
    if (!FControl || controlDestroyed)
        return;
    // A saved parent that has gone since leaves the control where it is.
    if (FSavedParent || !FSavedHadParent) {
        FControl->setParent(FSavedParent);
        FControl->setGeometry(FSavedBounds);
    }
    FControl->setVisible(FSavedVisible);
}

void TdgStatusPanel::MakeOwnerDraw()
{
    if (FStatusBar && FControl && FPanelIndex < FStatusBar->PanelCount())
        FStatusBar->SetPanelStyle(FPanelIndex, psOwnerDraw);
}

void TdgStatusPanel::RepaintBar()
{
    if (FStatusBar)
        FStatusBar->update();
}

void TdgStatusPanel::RestoreDrawPanel()
{
    // Only our own handler is replaced: a handler installed after ours may
    // hold ours in its chain, where ours now passes every call on.
    const THostedDraw* installed = FStatusBar->OnDrawPanel.target<THostedDraw>();
    if (installed && installed->Host == this && installed->Id == FInstallId)
        FStatusBar->OnDrawPanel = FOldDrawPanel;
    FOldDrawPanel = nullptr;
}

void TdgStatusPanel::ControlDestroyed(QObject* object)
{
    if (!FControl || object != static_cast<QObject*>(FControl))
        return;
    DetachControl(true);
    FControl = nullptr;
    RepaintBar();
}

void TdgStatusPanel::StatusBarDestroying(TStatusBar* statusBar)
{
    if (statusBar == FStatusBar)
        SetStatusBar(nullptr);
}
