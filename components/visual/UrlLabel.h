#pragma once
// A label that behaves like a web link: a hand cursor, colour (and
// optionally underline) tracking while the mouse is over it or a button is
// pressed on it, and a click that opens its target (a web address, a
// "mailto:" address or any document) in the desktop's handler.

#include <QColor>
#include <QLabel>

enum TBrwsState { bsNone, bsNormal, bsMaximized, bsMinimized };
enum TUnderlineTracking { utNever, utTrack, utEver };

// The colours and underline rule of a label's tracking.
class THotTracking {
public:
    QColor ClickColor = QColor(0xFF, 0x00, 0xFF);  // clFuchsia
    QColor TrackColor = QColor(0xFF, 0x00, 0x00);  // clRed
    TUnderlineTracking Underline = utTrack;

    void Assign(const THotTracking& source);
};

class TUrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit TUrlLabel(QWidget* parent = nullptr);

    TBrwsState BrowserState() const { return FBrowserState; }
    void SetBrowserState(TBrwsState value) { FBrowserState = value; }
    // The label's own tracking values, which a window's layout sets one by
    // one; SetHotTracking copies them and applies the underline rule.
    THotTracking& HotTracking() { return FHotTracking; }
    const THotTracking& HotTracking() const { return FHotTracking; }
    void SetHotTracking(const THotTracking& value);
    // Blank: the caption is opened.
    const QString& URL() const { return FURL; }
    void SetURL(const QString& value) { FURL = value; }

    // Copies the browser state, the tracking values and the URL of source.
    void Assign(const TUrlLabel& source);

    // The window holding the label calls this once its layout has set the
    // label; the label's colour then is the one it returns to. A window
    // that does not call it gets the same when the label is first polished
    // (before it is first shown).
    void Loaded();

    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Emits clicked, then opens the target: URL when it is not blank, else
    // the caption. Runs when the left button is released on the label.
    void Click();

signals:
    // Before the target is opened.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetUnderline(bool on);

    TBrwsState FBrowserState = bsNormal;
    THotTracking FHotTracking;
    QString FURL;
    QColor FNormalColor;
    bool FLoaded = false;
    bool FMouseInside = false;
};
