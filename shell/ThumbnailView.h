#pragma once
// The thumbnail view of the project, the search results and the wizard's
// list: a grid of cells, as many columns as fit, each a picture file with a
// top text, a bottom text on its own colour and an info text. Thumbnails
// are made in background threads and kept in a bounded cache; the items on
// screen come first and the rest around them follow. The GUI thread only
// paints: it never reads a picture file.
//
// The selected pictures are the current picture and the multi-selection;
// the current one counts only while it is selected.

#include <QHash>
#include <QList>
#include <QListView>
#include <QTimer>

#include <memory>
#include <utility>

#include "ThumbnailCache.h"
#include "ThumbnailLoader.h"

class TThumbnailDelegate;
class TThumbnailModel;

class TThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit TThumbnailView(QWidget* parent = nullptr);
    ~TThumbnailView() override;

    // The size of one cell: texts and picture box together.
    void SetThumbSize(int width, int height);
    QSize ThumbSize() const { return thumbSize_; }
    // The box pictures are fitted into, inside a cell.
    QSize ThumbBox() const;

    // Appends an item for the file, without looking at the file; the same
    // file may stand in the view several times.
    int AppendImage(const QString& fileName);
    int ImageCount() const;
    QString ImageFileName(int idx) const;
    void SetImageTopText(int idx, const QString& text);
    QString ImageTopText(int idx) const;
    void SetImageBottomText(int idx, const QString& text, const QColor& background);
    QString ImageBottomText(int idx) const;
    QColor ImageBottomColor(int idx) const;
    void SetImageInfoText(int idx, const QString& text);
    QString ImageInfoText(int idx) const;
    // The picture's own size and bit depth from its file header, once the
    // background loader has read them; false before that and for a file
    // that cannot be read.
    bool ImageOriginalInfo(int idx, int& width, int& height, int& bitDepth) const;

    void DeleteImage(int idx);
    // The item at from goes to position to; the selection travels with the
    // items. With several pictures selected, the current picture afterwards
    // is the one of them that was selected first.
    void MoveImage(int from, int to);
    void Clear();

    // The current picture, -1 when there is none or it is not selected.
    int SelectedImage() const;
    // Makes idx the current picture and the only selected one (-1 or a
    // position out of range: nothing selected).
    void SetSelectedImage(int idx);
    // The selected pictures, ascending, each once.
    QList<int> SelectedImages() const;
    void SetMultiSelect(bool on);
    bool MultiSelect() const;

    // Painting stops until every LockUpdate has its UnlockUpdate.
    void LockUpdate();
    void UnlockUpdate();
    bool UpdateLocked() const { return lockCount_ > 0; }

    // The file changed: its thumbnail and facts are made again, for every
    // item that shows it.
    void UpdateImage(int idx);

    // The thumbnail as made for the current box; null while it is being
    // made and for a file that cannot be read.
    QImage ImageThumbnail(int idx) const;
    // True once the thumbnail is made or the file was found unreadable.
    bool ImageThumbnailReady(int idx) const;
    bool ImageUnreadable(int idx) const;
    // True while thumbnails are queued or being made.
    bool Loading() const;
    // The items that intersect the visible part of the view, ascending.
    QList<int> VisibleImages() const;

    // The memory bound of the thumbnail cache.
    void SetCacheLimit(qint64 bytes);
    qint64 CacheLimit() const { return cache_.Limit(); }

    // Typing does not select by file name.
    void keyboardSearch(const QString& search) override;

signals:
    // A thumbnail became the current one: by a click, by a key or by
    // SetSelectedImage; or the user chose the selected one again, by a
    // click on it or by Enter.
    void ImageSelect(int idx);
    void ImageDblClick(int idx);
    // Raised just before item idx is painted; a handler may set the item's
    // info text, which that painting then shows.
    void BeforeImageDraw(int idx);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TThumbnailDelegate;

    // For the delegate: raises BeforeImageDraw for the item being painted.
    void BeforeDraw(int idx);
    // For the delegate: the cached thumbnail of the item (a use for the
    // cache), and whether its file is unreadable.
    QImage CellThumbnail(int idx, bool* unreadable);

    // What is visible changed: the loader's queue is made again once the
    // events at hand are handled.
    void ScheduleRefresh();
    void Refresh();
    void Loaded(const TThumbnailResult& result);
    // Takes note of the selected picture; raises ImageSelect when it
    // changed by the user's doing.
    void SyncSelected(bool notify);
    void EmitImageSelect(int idx);
    // A click ends: choosing the selected picture again is a choice too,
    // unless its press already raised ImageSelect.
    void ItemClicked(const QModelIndex& index);
    void UpdateItemsOf(const QString& path);
    // The rows from the first to past the last one on screen.
    std::pair<int, int> VisibleRange() const;
    void UpdateGrid();

    TThumbnailModel* model_;
    TThumbnailDelegate* delegate_;
    TThumbnailCache cache_;
    QHash<QString, TPictureFacts> facts_;
    QTimer refreshTimer_;
    QSize thumbSize_{113, 113};
    int visibleFirst_ = 0;
    int visibleEnd_ = 0;
    int lockCount_ = 0;
    int drawing_ = -1;
    int lastSelected_ = -1;
    // Set while the view itself changes items or the selection.
    bool quiet_ = false;
    quint64 selectSerial_ = 0;
    // ImageSelect signals raised so far, and their count when the mouse
    // was last pressed.
    quint64 selectSignals_ = 0;
    quint64 selectSignalsAtPress_ = 0;
    // Last: destroyed first, waiting for its running jobs.
    std::unique_ptr<TThumbnailLoader> loader_;
};
