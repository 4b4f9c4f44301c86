/*
 * Ties a QListView to the thumbnail model, delegate, cache and background loader. Anything that
 * may change which items are on screen (scrolling, resizing, showing, a font or size change, item
 * edits) calls ScheduleRefresh, whose zero-interval single-shot timer merges them into one
 * Refresh. Refresh computes the visible rows and hands the loader a fresh queue of uncached keys.
 * Each Loaded result goes into the cache and facts_, then only the on-screen cells showing that
 * file are repainted. Selection changes pass through SyncSelected, which raises ImageSelect for
 * user changes while quiet_ holds it back during the view's own edits.
 */
#include "ThumbnailView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <tuple>

#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"

namespace {

// Enough for some 2,500 thumbnails of 113 x 113.
constexpr qint64 kDefaultCacheBytes = qint64(128) << 20;

} // namespace

TThumbnailView::TThumbnailView(QWidget* parent)
    : QListView(parent),
      model_(new TThumbnailModel(this)),
      delegate_(new TThumbnailDelegate(this)),
      cache_(kDefaultCacheBytes),
      loader_(std::make_unique<TThumbnailLoader>())
{
    setModel(model_);
    setItemDelegate(delegate_);
    // Left-to-right flow with wrapping gives a grid of as many columns as fit; uniform item sizes
    // are what let VisibleRange work out columns and row height from the first cells alone.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionRectVisible(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // Wrapping fills the width, so only vertical scrolling is needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    // Zero interval and single shot: every ScheduleRefresh made while the current events are
    // handled collapses into one Refresh when the event loop next runs.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &TThumbnailView::Refresh);
    // Each finished thumbnail arrives as a Loaded signal and is stored by Loaded.
    connect(loader_.get(), &TThumbnailLoader::Loaded, this, &TThumbnailView::Loaded);
    connect(this, &QAbstractItemView::clicked, this, &TThumbnailView::ItemClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit ImageDblClick(index.row());
    });
    UpdateGrid();
}

TThumbnailView::~TThumbnailView()
{
    // Waits for the running jobs before anything they report to goes.
    loader_.reset();
}

void TThumbnailView::SetThumbSize(int width, int height)
{
    // Sizes below 1 are clamped to 1; an unchanged size returns early without a refresh.
    const QSize size(std::max(1, width), std::max(1, height));
    if (size == thumbSize_)
        return;
    thumbSize_ = size;
    UpdateGrid();
    // Cache keys include the box, so after a size change Refresh finds the new keys missing and
    // queues thumbnails made for the new box.
    ScheduleRefresh();
    viewport()->update();
}

QSize TThumbnailView::ThumbBox() const
{
    // The box is the delegate's picture rectangle in a cell at the origin, so it also depends on
    // the font; this is why changeEvent schedules a refresh on FontChange.
    return TThumbnailDelegate::PictureRect(QRect(QPoint(0, 0), thumbSize_), fontMetrics()).size();
}

void TThumbnailView::UpdateGrid()
{
    // The delegate's margin is added on both sides of the cell; the scroll step is a quarter of
    // one grid row, at least 1 pixel.
    const int margin = 2 * TThumbnailDelegate::kMargin;
    setGridSize(thumbSize_ + QSize(margin, margin));
    verticalScrollBar()->setSingleStep(std::max(1, (thumbSize_.height() + margin) / 4));
}

int TThumbnailView::AppendImage(const QString& fileName)
{
    const int row = model_->Append(fileName);
    ScheduleRefresh();
    return row;
}

int TThumbnailView::ImageCount() const { return model_->rowCount(); }

QString TThumbnailView::ImageFileName(int idx) const
{
    return model_->Valid(idx) ? model_->Item(idx).FileName : QString();
}

void TThumbnailView::SetImageTopText(int idx, const QString& text) { model_->SetTopText(idx, text); }

QString TThumbnailView::ImageTopText(int idx) const
{
    return model_->Valid(idx) ? model_->Item(idx).TopText : QString();
}

void TThumbnailView::SetImageBottomText(int idx, const QString& text, const QColor& background)
{
    model_->SetBottomText(idx, text, background);
}

QString TThumbnailView::ImageBottomText(int idx) const
{
    return model_->Valid(idx) ? model_->Item(idx).BottomText : QString();
}

QColor TThumbnailView::ImageBottomColor(int idx) const
{
    return model_->Valid(idx) ? model_->Item(idx).BottomColor : QColor();
}

void TThumbnailView::SetImageInfoText(int idx, const QString& text)
{
    // The item being painted shows the text at once; asking for another
    // painting of it would raise BeforeImageDraw again, without end.
    model_->SetInfoText(idx, text, idx != drawing_);
}

QString TThumbnailView::ImageInfoText(int idx) const
{
    return model_->Valid(idx) ? model_->Item(idx).InfoText : QString();
}

bool TThumbnailView::ImageOriginalInfo(int idx, int& width, int& height, int& bitDepth) const
{
    if (!model_->Valid(idx))
        return false;
    // Facts are keyed by path, so every item showing the same file shares them.
    const auto facts = facts_.constFind(model_->Item(idx).FileName);
    if (facts == facts_.cend() || !facts->Readable)
        return false;
    width = facts->Width;
    height = facts->Height;
    bitDepth = facts->BitDepth;
    return true;
}

void TThumbnailView::DeleteImage(int idx)
{
    if (!model_->Valid(idx))
        return;
    {
        // quiet_ keeps the selection callbacks triggered by the removal from raising ImageSelect;
        // SyncSelected afterwards only records the new selected picture.
        QScopedValueRollback quiet(quiet_, true);
        model_->Remove(idx);
    }
    SyncSelected(false);
    ScheduleRefresh();
}

void TThumbnailView::MoveImage(int from, int to)
{
    {
        QScopedValueRollback quiet(quiet_, true);
        if (!model_->Move(from, to))
            return;
        const QList<int> selected = SelectedImages();
        if (selected.size() > 1) {
            // Selected rows hold positive serials from selectionChanged, so the smallest
            // SelectedAt is the picture selected earliest; it becomes current with NoUpdate,
            // leaving the selection as it is.
            int first = selected.front();
            for (int row : selected) {
                if (model_->Item(row).SelectedAt < model_->Item(first).SelectedAt)
                    first = row;
            }
            selectionModel()->setCurrentIndex(model_->index(first), QItemSelectionModel::NoUpdate);
        }
    }
    SyncSelected(false);
    ScheduleRefresh();
}

void TThumbnailView::Clear()
{
    {
        QScopedValueRollback quiet(quiet_, true);
        model_->Clear();
    }
    // The loader is reset first, so no job running now reports into the emptied cache; zeroing the
    // visible range makes UpdateItemsOf find no rows until Refresh runs.
    loader_->Reset();
    cache_.Clear();
    facts_.clear();
    visibleFirst_ = visibleEnd_ = 0;
    SyncSelected(false);
    ScheduleRefresh();
}

int TThumbnailView::SelectedImage() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void TThumbnailView::SetSelectedImage(int idx)
{
    {
        QScopedValueRollback quiet(quiet_, true);
        if (model_->Valid(idx))
            selectionModel()->setCurrentIndex(model_->index(idx), QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clear();
    }
    SyncSelected(false);
    if (model_->Valid(idx))
        EmitImageSelect(idx);
}

QList<int> TThumbnailView::SelectedImages() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Sorting and then unique gives ascending rows, each once, whatever order the selection ranges
    // come in.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TThumbnailView::SetMultiSelect(bool on)
{
    if (on == MultiSelect())
        return;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Leaving multi-select keeps only the current picture selected, or clears the selection when
    // the current one was not selected.
    if (!on) {
        QScopedValueRollback quiet(quiet_, true);
        const int current = SelectedImage();
        if (current >= 0)
            selectionModel()->select(model_->index(current), QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clearSelection();
    }
    SyncSelected(false);
}

bool TThumbnailView::MultiSelect() const { return selectionMode() != QAbstractItemView::SingleSelection; }

void TThumbnailView::LockUpdate()
{
    // Only the first lock disables updates, and only the last unlock enables them and repaints the
    // whole viewport; an unlock with no lock held is ignored.
    if (lockCount_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TThumbnailView::UnlockUpdate()
{
    if (lockCount_ == 0 || --lockCount_ > 0)
        return;
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

void TThumbnailView::UpdateImage(int idx)
{
    if (!model_->Valid(idx))
        return;
    const QString path = model_->Item(idx).FileName;
    // The loader is told first, so a job already running on the old file cannot bring a stale
    // thumbnail back after the cache and facts are dropped.
    loader_->Invalidate(path);
    cache_.RemovePath(path);
    facts_.remove(path);
    UpdateItemsOf(path);
    ScheduleRefresh();
}

QImage TThumbnailView::ImageThumbnail(int idx) const
{
    // Looked up with the current ThumbBox, so a thumbnail made for an earlier size does not match.
    return model_->Valid(idx) ? cache_.Peek(TThumbnailKey{model_->Item(idx).FileName, ThumbBox()}) : QImage();
}

bool TThumbnailView::ImageThumbnailReady(int idx) const { return !ImageThumbnail(idx).isNull() || ImageUnreadable(idx); }

bool TThumbnailView::ImageUnreadable(int idx) const
{
    if (!model_->Valid(idx))
        return false;
    const auto facts = facts_.constFind(model_->Item(idx).FileName);
    // Missing facts mean not yet known, not unreadable; only a stored entry with Readable false
    // counts.
    return facts != facts_.cend() && !facts->Readable;
}

bool TThumbnailView::Loading() const
{
    // A pending refresh counts as loading, since it may still queue work.
    return refreshTimer_.isActive() || loader_->QueuedCount() > 0 || loader_->RunningCount() > 0;
}

QList<int> TThumbnailView::VisibleImages() const
{
    QList<int> rows;
    const auto [first, end] = VisibleRange();
    const QRect area = viewport()->rect();
    for (int row = first; row < end; ++row) {
        // The range comes from grid arithmetic; each row in it is still checked against the
        // viewport before it is reported.
        if (visualRect(model_->index(row)).intersects(area))
            rows.append(row);
    }
    return rows;
}

std::pair<int, int> TThumbnailView::VisibleRange() const
{
    const int count = model_->rowCount();
    if (count == 0)
        return {0, 0};
    // The grid is uniform: the first row gives the columns and the row
    // height, the scroll position the rows on screen.
    const QRect first = rectForIndex(model_->index(0));
    int columns = 1;
    // Items sharing the first item's top edge form the first grid row, and their count is the
    // number of columns.
    while (columns < count && rectForIndex(model_->index(columns)).top() == first.top())
        ++columns;
    // With a single grid row there is no next row to measure, so the cell height is used instead.
    const int rowHeight = columns < count ? rectForIndex(model_->index(columns)).top() - first.top() : first.height();
    // A height of zero or less cannot be divided by, so every row is treated as visible.
    if (rowHeight <= 0)
        return {0, count};
    const int top = std::max(0, verticalOffset() - first.top());
    const int bottom = top + std::max(1, viewport()->height());
    // With 10 items, 4 columns, rows 120 high starting at 0, offset 250 and a viewport 300 high:
    // top 250, bottom 550, first 250/120*4 = 8, end (549/120+1)*4 = 20, clamped to 10, giving {8,
    // 10}.
    return {std::min(count, top / rowHeight * columns), std::min(count, ((bottom - 1) / rowHeight + 1) * columns)};
}

void TThumbnailView::SetCacheLimit(qint64 bytes)
{
    // Negative limits become 0; the refresh recomputes how many thumbnails the new limit allows
    // around the visible ones.
    cache_.SetLimit(std::max<qint64>(0, bytes));
    ScheduleRefresh();
}

void TThumbnailView::keyboardSearch(const QString&) {}

void TThumbnailView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // notify true: a change of the current item raises ImageSelect through SyncSelected unless
    // quiet_ is set.
    SyncSelected(true);
}

void TThumbnailView::mousePressEvent(QMouseEvent* event)
{
    selectSignalsAtPress_ = selectSignals_;
    QListView::mousePressEvent(event);
}

void TThumbnailView::ItemClicked(const QModelIndex& index)
{
    // The second click of a double click finds the signals moved on since
    // the first press and raises nothing.
    if (selectSignals_ == selectSignalsAtPress_ && index.isValid() && index.row() == SelectedImage())
        EmitImageSelect(index.row());
}

void TThumbnailView::keyPressEvent(QKeyEvent* event)
{
    // The base class lets Enter go on to the window (a dialog's default
    // button), which stays so.
    QListView::keyPressEvent(event);
    // Runs after the base class, so the selection already reflects the key; Enter raises
    // ImageSelect for the selected picture even though it did not change.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SelectedImage() >= 0)
        EmitImageSelect(SelectedImage());
}

void TThumbnailView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // Deselected rows go back to 0 and each newly selected row takes the next serial, so among
    // selected rows a smaller SelectedAt means selected earlier; MoveImage picks its current
    // picture by this.
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (model_->Valid(row))
                model_->SetSelectedAt(row, 0);
        }
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (model_->Valid(row))
                model_->SetSelectedAt(row, ++selectSerial_);
        }
    }
    SyncSelected(true);
}

void TThumbnailView::paintEvent(QPaintEvent* event)
{
    // Disabled updates still let pending and exposed regions through.
    if (lockCount_ == 0)
        QListView::paintEvent(event);
}

void TThumbnailView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling changes which rows are visible, so the loader's queue is rebuilt.
    ScheduleRefresh();
}

void TThumbnailView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    ScheduleRefresh();
}

void TThumbnailView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    ScheduleRefresh();
}

void TThumbnailView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ScheduleRefresh();
}

void TThumbnailView::BeforeDraw(int idx)
{
    // drawing_ holds idx only while the handlers run, so SetImageInfoText for this item skips its
    // repaint request; the rollback then restores the previous value.
    QScopedValueRollback drawing(drawing_, idx);
    emit BeforeImageDraw(idx);
}

QImage TThumbnailView::CellThumbnail(int idx, bool* unreadable)
{
    *unreadable = ImageUnreadable(idx);
    // Any box other than the current ThumbBox misses, so after a size change the cell shows no
    // picture until the new thumbnail arrives.
    return model_->Valid(idx) ? cache_.Find(TThumbnailKey{model_->Item(idx).FileName, ThumbBox()}) : QImage();
}

void TThumbnailView::ScheduleRefresh()
{
    // A refresh already pending covers this request too.
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

void TThumbnailView::Refresh()
{
    refreshTimer_.stop();
    const int count = model_->rowCount();
    visibleFirst_ = visibleEnd_ = 0;
    if (count == 0) {
        // With no items the queue is emptied, so nothing more is made for removed files.
        loader_->SetQueue({});
        return;
    }

    std::tie(visibleFirst_, visibleEnd_) = VisibleRange();

    // The visible items, then those around them as far as half the cache
    // holds: below first, the way one reads on, then above.
    const QSize box = ThumbBox();
    const qint64 thumbBytes = std::max<qint64>(1, qint64(box.width()) * box.height() * 4);
    // The budget counts distinct files, at least the visible ones. With a 113 x 113 box, one
    // thumbnail takes 51,076 bytes, and half of a 128 MiB cache (67,108,864 bytes) gives a budget
    // of 1,313 files.
    const qsizetype budget = std::max<qint64>(visibleEnd_ - visibleFirst_, cache_.Limit() / 2 / thumbBytes);
    QList<TThumbnailKey> wanted;
    QSet<QString> seen;
    auto want = [&](int row) {
        const QString& path = model_->Item(row).FileName;
        if (seen.contains(path))
            return;
        seen.insert(path);
        const auto facts = facts_.constFind(path);
        // Files known to be unreadable are not retried until UpdateImage drops their facts.
        if (facts != facts_.cend() && !facts->Readable)
            return;
        TThumbnailKey key{path, box};
        // Cached files still count towards the budget through seen, but only missing thumbnails
        // are queued.
        if (!cache_.Contains(key))
            wanted.append(std::move(key));
    };
    for (int row = visibleFirst_; row < visibleEnd_; ++row)
        want(row);
    // Below the visible rows first, then above, each loop stopping once budget distinct files have
    // been considered.
    for (int row = visibleEnd_; row < count && seen.size() < budget; ++row)
        want(row);
    for (int row = visibleFirst_ - 1; row >= 0 && seen.size() < budget; --row)
        want(row);
    // SetQueue replaces the whole queue, so items that scrolled away are no longer made unless
    // their job has already started.
    loader_->SetQueue(wanted);
}

void TThumbnailView::Loaded(const TThumbnailResult& result)
{
    // A null image stores default facts, Readable false, which marks the file unreadable and keeps
    // Refresh from queueing it again; otherwise the thumbnail is cached under its key, box
    // included.
    if (result.Image.isNull()) {
        facts_.insert(result.Key.Path, TPictureFacts{});
    } else {
        cache_.Insert(result.Key, result.Image);
        facts_.insert(result.Key.Path, result.Facts);
    }
    UpdateItemsOf(result.Key.Path);
}

void TThumbnailView::UpdateItemsOf(const QString& path)
{
    if (refreshTimer_.isActive()) {
        // What is on screen is not known yet.
        viewport()->update();
        return;
    }
    // visibleEnd_ may be stale after a removal, so it is clamped to the current row count; every
    // visible row showing the path is repainted, since one file can appear in several rows.
    const int end = std::min(visibleEnd_, model_->rowCount());
    for (int row = visibleFirst_; row < end; ++row) {
        if (model_->Item(row).FileName == path)
            viewport()->update(visualRect(model_->index(row)));
    }
}

void TThumbnailView::SyncSelected(bool notify)
{
    const int previous = lastSelected_;
    lastSelected_ = SelectedImage();
    // lastSelected_ is updated on every call, so quiet changes still move the baseline;
    // ImageSelect fires only when notified, not quiet, a picture is selected and it differs from
    // the one recorded before.
    if (notify && !quiet_ && lastSelected_ >= 0 && lastSelected_ != previous)
        EmitImageSelect(lastSelected_);
}

void TThumbnailView::EmitImageSelect(int idx)
{
    // Counted before emitting, so ItemClicked can compare with the count taken at the last mouse
    // press.
    ++selectSignals_;
    emit ImageSelect(idx);
}
