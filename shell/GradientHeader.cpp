/*
 * Paints a header whose background runs from one colour at the left edge to another at the right,
 * with the caption drawn on one line in bold white. Each setter stores its value and calls
 * update(), so the change shows at the next paint.
 */
#include "GradientHeader.h"

#include <QLinearGradient>
#include <QPainter>

TGradientHeader::TGradientHeader(QWidget* parent)
    : QWidget(parent), from_(palette().color(QPalette::Highlight).darker(130)), to_(Qt::white)
{
}

void TGradientHeader::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TGradientHeader::SetCaptionTop(int top)
{
    captionTop_ = top;
    update();
}

void TGradientHeader::SetColors(const QColor& from, const QColor& to)
{
    from_ = from;
    to_ = to;
    update();
}

void TGradientHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    painter.fillRect(rect(), gradient);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    // Insets of 6 pixels on each side: for a width of 200 the text spans x 6 to 194, from
    // captionTop_ down.
    const QRect textRect(6, captionTop_, width() - 12, height() - captionTop_);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}
