/*
 * Holds the decoded bitmap, its parameters and shown_, a QImage cached at the size PictureRect
 * gives. Every change of picture or fit goes through PictureChanged, which rescales at once. A
 * resize only restarts the single-shot timer, and until it fires, painting stretches the old
 * shown_ to the new rectangle. While the unreadable flag is set, painting draws the placeholder
 * and nothing else.
 */
#include "PictureView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "BitmapImage.h"
#include "ImageIO.h"
#include "ThumbnailDelegate.h"

namespace {

// How long a resize shows the stretched image before it is scaled smoothly.
constexpr int kRescaleDelayMs = 120;

} // namespace

TPictureView::TPictureView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    rescaleTimer_.setSingleShot(true);
    rescaleTimer_.setInterval(kRescaleDelayMs);
    connect(&rescaleTimer_, &QTimer::timeout, this, [this] {
        Rescale();
        update();
    });
}

void TPictureView::LoadFromFile(const std::string& path)
{
    // Decoded into locals and moved into the members only after the load returns, so a load that
    // throws leaves the old picture and parameters standing.
    TBitmap bitmap;
    TImageIO io(bitmap);
    io.LoadFromFile(path);
    bitmap_ = std::move(bitmap);
    params_ = std::move(io.Params());
    // Cleared only after a successful load; a failed one keeps whatever state was set before.
    unreadable_ = false;
    PictureChanged();
}

bool TPictureView::ShowFile(const std::string& path)
{
    try {
        LoadFromFile(path);
        return true;
    } catch (const std::exception&) {
        // A damaged header may also ask for more memory than there is.
        SetUnreadable();
        return false;
    }
}

void TPictureView::SetBitmap(const TBitmap& bitmap)
{
    bitmap_ = bitmap;
    unreadable_ = false;
    PictureChanged();
}

void TPictureView::SetUnreadable()
{
    bitmap_ = TBitmap();
    params_ = TPictureInfo();
    unreadable_ = true;
    PictureChanged();
}

void TPictureView::SetBackground(const QColor& color)
{
    background_ = color;
    update();
}

void TPictureView::SetAutoFit(bool on)
{
    if (autoFit_ == on)
        return;
    autoFit_ = on;
    PictureChanged();
}

QRect TPictureView::PictureRect() const
{
    if (bitmap_.Empty())
        return {};
    QSize size(bitmap_.Width, bitmap_.Height);
    if (autoFit_) {
        if (width() <= 0 || height() <= 0)
            return {};
        // The smaller ratio keeps the aspect: a 800x400 bitmap in a 400x300 widget gives min(0.5,
        // 0.75) = 0.5, so 400x200 drawn at (0, 50).
        const double scale = std::min(double(width()) / bitmap_.Width, double(height()) / bitmap_.Height);
        // The floor of 1 keeps a very thin picture from rounding to zero width or height.
        size = QSize(std::max(1, int(std::lround(bitmap_.Width * scale))),
                     std::max(1, int(std::lround(bitmap_.Height * scale))));
    }
    return QRect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void TPictureView::PictureChanged()
{
    Rescale();
    update();
}

void TPictureView::Rescale()
{
    rescaleTimer_.stop();
    const QRect target = PictureRect();
    if (target.isEmpty()) {
        shown_ = QImage();
        return;
    }
    if (target.size() == QSize(bitmap_.Width, bitmap_.Height))
        shown_ = BitmapToQImage(bitmap_);
    else
        shown_ = BitmapAsQImage(bitmap_).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Premultiplied alpha is the form QPainter blends without converting on each paint.
    if (shown_.hasAlphaChannel())
        shown_.convertTo(QImage::Format_ARGB32_Premultiplied);
}

void TPictureView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a changed target size starts the delay; until then paint stretches the image at hand.
    if (shown_.size() != PictureRect().size())
        rescaleTimer_.start();
}

void TPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (unreadable_) {
        TThumbnailDelegate::DrawPlaceholder(&painter, rect());
        return;
    }
    const QRect target = PictureRect();
    if (target.isEmpty())
        return;
    // shown_ is null when the last Rescale saw an empty target, e.g. before the widget had a size;
    // it is made here rather than painting nothing until the timer fires.
    if (shown_.isNull())
        Rescale();
    if (shown_.size() == target.size())
        painter.drawImage(target.topLeft(), shown_);
    else
        painter.drawImage(target, shown_);  // stretched until the smooth one is made
}
