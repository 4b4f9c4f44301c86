#pragma once
// Hosts an ordinary control inside one panel of a status bar: the panel
// becomes owner-drawn, and each time the bar draws it the control is moved
// and sized to the panel's rectangle. The host's owner is its QObject
// parent; of the hosts of one owner, at most one holds a given control.

#include <QObject>
#include <QPointer>
#include <QRect>

#include "StatusBar.h"

class TdgStatusPanel : public QObject {
    Q_OBJECT
public:
    explicit TdgStatusPanel(QObject* owner = nullptr);
    // Gives a hosted control its parent and bounds back (its visibility
    // stays) and the status bar its former draw handler.
    ~TdgStatusPanel() override;

    TStatusBar* StatusBar() const { return FStatusBar; }
    void SetStatusBar(TStatusBar* value);
    // A window (main window, dialog, any top-level widget that has a
    // parent) or a status bar is refused: the property becomes empty.
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* value);
    int PanelIndex() const { return FPanelIndex; }
    // A negative index is stored as 0.
    void SetPanelIndex(int value);

    // The status bar's draw handler while the host is attached to it.
    void DrawPanel(TStatusBar& statusBar, int panelIndex, const QRect& rect);

private:
    struct THostedDraw;

    void AttachControl();
    void DetachControl(bool controlDestroyed);
    void MakeOwnerDraw();
    void RepaintBar();
    void RestoreDrawPanel();
    bool Refused(QWidget* value) const;
    void ControlDestroyed(QObject* object);
    void StatusBarDestroying(TStatusBar* statusBar);

    TStatusBar* FStatusBar = nullptr;
    QWidget* FControl = nullptr;
    int FPanelIndex = 0;

    QPointer<QWidget> FSavedParent;
    bool FSavedHadParent = false;
    QRect FSavedBounds;
    bool FSavedVisible = false;

    TDrawPanelEvent FOldDrawPanel;
    // Tells the handler installed last from those installed before, which
    // stay in a chain of handlers and then only pass calls on.
    quint64 FInstallId = 0;
};
