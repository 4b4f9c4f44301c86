#pragma once
// The items of a thumbnail view: a picture file and the three texts drawn
// with it. Thumbnails themselves live in the view's cache, not here.

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <vector>

struct TThumbnailItem {
    QString FileName;
    QString TopText;
    QString BottomText;
    QColor BottomColor = Qt::white;
    QString InfoText;
    // When the item was last selected (a running count), 0 while it is not;
    // travels with the item when it moves.
    quint64 SelectedAt = 0;
};

class TThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        FileNameRole = Qt::UserRole + 1,
        TopTextRole,
        BottomTextRole,
        BottomColorRole,
        InfoTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool Valid(int row) const { return row >= 0 && size_t(row) < items_.size(); }
    // The item at a valid row.
    const TThumbnailItem& Item(int row) const { return items_[size_t(row)]; }

    int Append(const QString& fileName);
    void Remove(int row);
    // Moves the item at from so that it stands at to; false when either is
    // out of range or they are equal.
    bool Move(int from, int to);
    void Clear();

    void SetTopText(int row, const QString& text);
    void SetBottomText(int row, const QString& text, const QColor& background);
    // notify false: the caller repaints the item itself.
    void SetInfoText(int row, const QString& text, bool notify);
    void SetSelectedAt(int row, quint64 serial) { items_[size_t(row)].SelectedAt = serial; }

private:
    void Changed(int row);

    std::vector<TThumbnailItem> items_;
};
