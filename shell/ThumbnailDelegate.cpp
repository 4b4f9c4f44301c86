/*
 * Paints each cell of a TThumbnailView from its model roles and the view's cell thumbnail. paint
 * lays the cell out with CellRect and PictureRect, then draws the background, the frame, the
 * picture or its placeholder, and the text lines. Text goes through Line, which caches elided,
 * prepared QStaticText per text and width for one font.
 */
#include "ThumbnailDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ThumbnailModel.h"
#include "ThumbnailView.h"

namespace {

// Texts kept laid out: a screenful of cells several times over.
constexpr qsizetype kMaxCachedLines = 8192;

} // namespace

TThumbnailDelegate::TThumbnailDelegate(TThumbnailView* view) : QAbstractItemDelegate(view), view_(view) {}

const QStaticText& TThumbnailDelegate::Line(const QString& text, int width, const QFont& font,
                                            const QFontMetrics& metrics) const
{
    // A prepared text belongs to its font, so any other font empties the whole cache.
    if (font != linesFont_) {
        lines_.clear();
        linesFont_ = font;
    }
    const TLineKey key{text, width};
    auto found = lines_.constFind(key);
    if (found != lines_.cend())
        return *found;
    // At the bound everything is dropped at once rather than single entries; the returned
    // reference is used before Line is called again.
    if (lines_.size() >= kMaxCachedLines)
        lines_.clear();
    // ElideMiddle keeps both ends of a text wider than width and puts the ellipsis in the middle.
    QStaticText line(metrics.elidedText(text, Qt::ElideMiddle, width));
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    line.prepare(QTransform(), font);
    return *lines_.insert(key, line);
}

void TThumbnailDelegate::DrawLine(QPainter* painter, const QRect& rect, const QString& text, const QFont& font,
                                  const QFontMetrics& metrics) const
{
    if (text.isEmpty())
        return;
    const QStaticText& line = Line(text, rect.width(), font, metrics);
    // Centred in the rectangle, as a single line of text is aligned.
    const QSizeF size = line.size();
    // A 60-pixel line in a 100-pixel rectangle starts 20 pixels in.
    painter->drawStaticText(QPointF(rect.left() + (rect.width() - size.width()) / 2,
                                    rect.top() + (rect.height() - size.height()) / 2),
                            line);
}

QRect TThumbnailDelegate::CellRect(const QRect& itemRect, const QSize& cellSize)
{
    // For a 120x120 cell in an item rect 0,0 128x128 the cell lands at 4,4, leaving kMargin on
    // each side, as sizeHint adds it.
    QRect cell(QPoint(0, 0), cellSize);
    cell.moveCenter(itemRect.center());
    return cell;
}

QRect TThumbnailDelegate::PictureRect(const QRect& cell, const QFontMetrics& metrics)
{
    const int line = metrics.height();
    // One text line plus kPadding is taken at the top and at the bottom; with a 16-pixel line a
    // 120x120 cell leaves a 116x84 box.
    QRect box = cell.adjusted(kPadding, kPadding + line, -kPadding, -(kPadding + line));
    if (box.width() < 1)
        box.setWidth(1);
    if (box.height() < 1)
        box.setHeight(1);
    return box;
}

QSize TThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return view_->ThumbSize() + QSize(2 * kMargin, 2 * kMargin);
}

void TThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    // The handler may set the info text that is drawn below.
    view_->BeforeDraw(row);

    const QFontMetrics& metrics = option.fontMetrics;
    const QRect cell = CellRect(option.rect, view_->ThumbSize());
    const QRect picture = PictureRect(cell, metrics);
    const int line = metrics.height();

    painter->save();
    painter->setFont(option.font);
    // The selection frame lies in the margin outside the cell, and the clip keeps it off the
    // neighbouring items.
    painter->setClipRect(option.rect);
    painter->fillRect(cell, Qt::white);

    if (option.state & QStyle::State_Selected) {
        const QColor frame = option.palette.color(QPalette::Active, QPalette::Highlight);
        // Top and bottom bars span the outer width, while the side bars span only the cell's
        // height, so each corner is painted once.
        const QRect outer = cell.adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth);
        painter->fillRect(QRect(outer.left(), outer.top(), outer.width(), kFrameWidth), frame);
        painter->fillRect(QRect(outer.left(), cell.bottom() + 1, outer.width(), kFrameWidth), frame);
        painter->fillRect(QRect(outer.left(), cell.top(), kFrameWidth, cell.height()), frame);
        painter->fillRect(QRect(cell.right() + 1, cell.top(), kFrameWidth, cell.height()), frame);
    }

    bool unreadable = false;
    const QImage thumbnail = view_->CellThumbnail(row, &unreadable);
    if (!thumbnail.isNull()) {
        // Drawn no larger than the picture box in either dimension and centred in it.
        QRect target(QPoint(0, 0), thumbnail.size().boundedTo(picture.size()));
        target.moveCenter(picture.center());
        painter->drawImage(target, thumbnail);
    } else if (unreadable) {
        DrawPlaceholder(painter, picture);
    }

    painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
    DrawLine(painter, QRect(picture.left(), cell.top() + kPadding, picture.width(), line),
             index.data(TThumbnailModel::TopTextRole).toString(), option.font, metrics);

    // The bottom band runs from under the picture box to the cell's bottom across the full cell
    // width.
    const QRect bottom(cell.left(), picture.bottom() + 1, cell.width(), cell.bottom() - picture.bottom());
    painter->fillRect(bottom, index.data(TThumbnailModel::BottomColorRole).value<QColor>());
    DrawLine(painter, bottom.adjusted(kPadding, 0, -kPadding, 0), index.data(TThumbnailModel::BottomTextRole).toString(),
             option.font, metrics);

    const QString info = index.data(TThumbnailModel::InfoTextRole).toString();
    if (!info.isEmpty()) {
        // The info band covers the picture's last line height on translucent white, so the picture
        // still shows through.
        const QRect band(picture.left(), picture.bottom() - line + 1, picture.width(), line);
        painter->fillRect(band, QColor(255, 255, 255, 190));
        DrawLine(painter, band, info, option.font, metrics);
    }
    painter->restore();
}

void TThumbnailDelegate::DrawPlaceholder(QPainter* painter, const QRect& box)
{
    // The side is the box's smaller side capped at 48, less 4, and never under 8; a 116x84 box
    // gives 44, so the sign is 44x33.
    const int side = std::max(8, std::min({box.width(), box.height(), 48}) - 4);
    QRect sign(0, 0, side, side * 3 / 4);
    sign.moveCenter(box.center());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(128, 128, 128), 1));
    painter->setBrush(QColor(236, 236, 236));
    painter->drawRect(sign);

    // A landscape: a hill and the sun.
    QPainterPath hill;
    hill.moveTo(sign.left() + 1, sign.bottom());
    hill.lineTo(sign.left() + sign.width() * 0.35, sign.top() + sign.height() * 0.45);
    hill.lineTo(sign.left() + sign.width() * 0.6, sign.top() + sign.height() * 0.75);
    hill.lineTo(sign.left() + sign.width() * 0.75, sign.top() + sign.height() * 0.6);
    hill.lineTo(sign.right(), sign.bottom());
    hill.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(160, 160, 160));
    painter->drawPath(hill);
    const qreal sun = sign.height() * 0.18;
    painter->drawEllipse(QPointF(sign.left() + sign.width() * 0.75, sign.top() + sign.height() * 0.28), sun, sun);

    // Struck through: it cannot be shown.
    painter->setPen(QPen(QColor(200, 40, 40), std::max(2, side / 16)));
    painter->drawLine(sign.topLeft(), sign.bottomRight());
    painter->drawLine(sign.topRight(), sign.bottomLeft());
    painter->restore();
}
