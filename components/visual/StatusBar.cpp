/*
 * Keeps panels as a list of width, style and text, and works out each panel's frame from the
 * widths of the panels before it on every request instead of storing positions. Painting walks the
 * panels: text panels get a sunken frame and clipped text, owner-drawn ones go to OnDrawPanel with
 * Canvas set for the call. The size grip is a child widget moved to the bottom-right corner at
 * each resize.
 */
#include "StatusBar.h"

#include <QPainter>
#include <QSizeGrip>

#include <algorithm>

namespace {
// The bar's top border, the gap between two panels and the size grip's
// square, as the classic status bar has them.
constexpr int kTopBorder = 2;
constexpr int kPanelGap = 2;
constexpr int kGripSize = 13;
constexpr int kMinimumHeight = 19;
} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    // A fixed vertical policy makes the bar take the height of its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grip_ = new QSizeGrip(this);
    grip_->setFixedSize(kGripSize, kGripSize);
    PlaceGrip();
}

TStatusBar::~TStatusBar()
{
    emit Destroying(this);
}

int TStatusBar::AddPanel(int width, TStatusPanelStyle style, const QString& text)
{
    // A negative width is stored as 0; the new panel's index is the count less one.
    panels_.push_back({std::max(width, 0), style, text});
    update();
    return PanelCount() - 1;
}

int TStatusBar::PanelWidth(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Width : 0;
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    if (index < 0 || index >= PanelCount())
        return;
    panels_[size_t(index)].Width = std::max(width, 0);
    update();
}

TStatusPanelStyle TStatusBar::PanelStyle(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Style : psText;
}

void TStatusBar::SetPanelStyle(int index, TStatusPanelStyle style)
{
    if (index < 0 || index >= PanelCount() || panels_[size_t(index)].Style == style)
        return;
    panels_[size_t(index)].Style = style;
    update();
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Text : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    // An unchanged value causes no repaint.
    if (index < 0 || index >= PanelCount() || panels_[size_t(index)].Text == text)
        return;
    panels_[size_t(index)].Text = text;
    update();
}

QRect TStatusBar::PanelFrame(int index) const
{
    if (index < 0 || index >= PanelCount())
        return QRect();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_[size_t(i)].Width;
    // The last panel stretches to the bar's right edge; the others stop kPanelGap short of the
    // next panel. With widths 100 and 50 on a 300-pixel bar, panel 0 spans x 0 to 97 and panel 1
    // spans 100 to 299.
    const int right = index == PanelCount() - 1 ? width() : left + panels_[size_t(index)].Width - kPanelGap;
    return QRect(QPoint(left, kTopBorder), QPoint(right - 1, height() - 1));
}

QRect TStatusBar::PanelRect(int index) const
{
    const QRect frame = PanelFrame(index);
    // An out-of-range index gives a null rectangle, which adjusting would turn into a non-null
    // one.
    return frame.isNull() ? frame : frame.adjusted(1, 1, -1, -1);
}

void TStatusBar::SetSizeGrip(bool value)
{
    if (sizeGrip_ == value)
        return;
    sizeGrip_ = value;
    PlaceGrip();
    update();
}

void TStatusBar::PlaceGrip()
{
    grip_->move(width() - kGripSize, height() - kGripSize);
    grip_->setVisible(sizeGrip_);
    // Raised so controls placed in the bar never cover the grip.
    grip_->raise();
}

QSize TStatusBar::sizeHint() const
{
    int total = 0;
    for (const TPanel& p : panels_)
        total += p.Width;
    // The preferred width is the sum of the panel widths; panels whose widths add up past the
    // bar's width are painted cut off or not at all.
    return QSize(total, minimumSizeHint().height());
}

QSize TStatusBar::minimumSizeHint() const
{
    // A font 13 pixels high gives max(19, 19) = 19; one 16 pixels high gives 22.
    return QSize(0, std::max(kMinimumHeight, fontMetrics().height() + kTopBorder + 4));
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceGrip();
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect frame = PanelFrame(i);
        // A panel of width kPanelGap or less has an empty or negative frame and is not drawn.
        if (frame.width() <= 0)
            continue;
        const QRect inner = frame.adjusted(1, 1, -1, -1);
        const TPanel& panel = panels_[size_t(i)];
        if (panel.Style == psOwnerDraw) {
            // A copy: a handler may replace the bar's handler while it runs.
            const TDrawPanelEvent handler = OnDrawPanel;
            if (handler) {
                // Sets Canvas and saves the painter's state for the handler's call only; the
                // destructor restores both even when the handler throws.
                struct TCanvasScope {
                    QPainter*& canvas;
                    TCanvasScope(QPainter*& c, QPainter& p) : canvas(c) { canvas = &p; p.save(); }
                    ~TCanvasScope() { canvas->restore(); canvas = nullptr; }
                } scope(canvas_, painter);
                handler(*this, i, inner);
            }
            continue;
        }
        // A sunken frame around the text.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
        painter.save();
        // The clip keeps long text out of the next panel; the text starts two pixels inside the
        // frame.
        painter.setClipRect(inner);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, panel.Text);
        painter.restore();
    }
}
