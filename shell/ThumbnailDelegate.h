#pragma once
// Paints one thumbnail cell: the top text, the picture fitted into its box
// (or the placeholder of an unreadable file), the bottom text on its
// background colour, the info text along the picture's lower edge and the
// selection frame around the cell.

#include <QAbstractItemDelegate>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QStaticText>

class TThumbnailView;

class TThumbnailDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // Space around each cell; the selection frame is drawn inside it.
    static constexpr int kMargin = 4;
    static constexpr int kFrameWidth = 3;
    // Space between the cell's edge and its content.
    static constexpr int kPadding = 2;

    explicit TThumbnailDelegate(TThumbnailView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell of the given size centred in an item's rectangle.
    static QRect CellRect(const QRect& itemRect, const QSize& cellSize);
    // The box the picture is fitted into, inside a cell: between the top
    // and the bottom text line.
    static QRect PictureRect(const QRect& cell, const QFontMetrics& metrics);
    // The drawn sign of a picture that cannot be shown.
    static void DrawPlaceholder(QPainter* painter, const QRect& box);

private:
    // One text line as a cell shows it: elided to a width and laid out in
    // the font once, then only drawn. Cells repaint whenever a thumbnail
    // arrives or the view scrolls, and shaping and eliding the same few
    // texts again each time cost most of the window's time.
    struct TLineKey {
        QString Text;
        int Width = 0;
        bool operator==(const TLineKey&) const = default;
    };
    friend size_t qHash(const TLineKey& key, size_t seed) { return qHashMulti(seed, key.Text, key.Width); }
    const QStaticText& Line(const QString& text, int width, const QFont& font, const QFontMetrics& metrics) const;
    void DrawLine(QPainter* painter, const QRect& rect, const QString& text, const QFont& font,
                  const QFontMetrics& metrics) const;

    TThumbnailView* view_;
    mutable QHash<TLineKey, QStaticText> lines_;
    mutable QFont linesFont_;
};
