#include "UrlLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "ShellOpen.h"

namespace {
// Blank here is what the program's trimming removes: every character up
// to the space.
bool IsBlank(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > u' ')
            return false;
    return true;
}
} // namespace

void THotTracking::Assign(const THotTracking& source)
{
    ClickColor = source.ClickColor;
    TrackColor = source.TrackColor;
    Underline = source.Underline;
}

TUrlLabel::TUrlLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A label the window never reports as laid out returns to the colour
    // it starts with, not to black.
    FNormalColor = QColor(0x00, 0x00, 0xFF);  // clBlue
    SetFontColor(FNormalColor);
}

void TUrlLabel::SetHotTracking(const THotTracking& value)
{
    FHotTracking.Assign(value);
    SetUnderline(FHotTracking.Underline == utEver);
}

void TUrlLabel::Assign(const TUrlLabel& source)
{
    FBrowserState = source.FBrowserState;
    FHotTracking.Assign(source.FHotTracking);
    FURL = source.FURL;
}

void TUrlLabel::Loaded()
{
    FLoaded = true;
    FNormalColor = FontColor();
}

QColor TUrlLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TUrlLabel::SetFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TUrlLabel::SetUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TUrlLabel::Click()
{
    emit clicked();
    const QString target = IsBlank(FURL) ? text() : FURL;
    if (IsBlank(target) || FBrowserState == bsNone)
        return;
    // The desktop's handler has no show state to pass on: normal, maximised
    // and minimised all open the target as the handler shows it. Its
    // result is not looked at.
    ShellOpenDocument(target.toStdString());
}

bool TUrlLabel::event(QEvent* event)
{
    const bool result = QLabel::event(event);
    if (event->type() == QEvent::Polish && !FLoaded)
        Loaded();
    return result;
}

void TUrlLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    FMouseInside = true;
    if (FHotTracking.Underline == utTrack)
        SetUnderline(true);
    SetFontColor(FHotTracking.TrackColor);
}

void TUrlLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    FMouseInside = false;
    if (FHotTracking.Underline == utTrack)
        SetUnderline(false);
    SetFontColor(FNormalColor);
}

void TUrlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetFontColor(FHotTracking.ClickColor);
    QLabel::mousePressEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // As with every control of the program, the click comes before the
        // release is handled, and only when the button is let go over the
        // label.
        if (rect().contains(event->position().toPoint()))
            Click();
        SetFontColor(FMouseInside ? FHotTracking.TrackColor : FNormalColor);
    }
    QLabel::mouseReleaseEvent(event);
}
