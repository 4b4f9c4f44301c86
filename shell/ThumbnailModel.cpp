/*
 * Keeps the thumbnail view's items in a flat vector and wraps each structural change in the
 * matching begin/end notification so attached views stay in step. The setters compare first and
 * report a change only when a value really differs. Clear resets the whole model rather than
 * removing rows one by one.
 */
#include "ThumbnailModel.h"

int TThumbnailModel::rowCount(const QModelIndex& parent) const
{
    // A list model has only top-level rows, so any valid parent has no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !Valid(index.row()))
        return {};
    const TThumbnailItem& item = Item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case BottomTextRole:
        return item.BottomText;
    case FileNameRole:
        return item.FileName;
    case TopTextRole:
        return item.TopText;
    case BottomColorRole:
        return item.BottomColor;
    case InfoTextRole:
        return item.InfoText;
    default:
        return {};
    }
}

int TThumbnailModel::Append(const QString& fileName)
{
    const int row = int(items_.size());
    beginInsertRows({}, row, row);
    // A new item starts with empty texts, a white bottom colour and SelectedAt 0, the same as the
    // struct's defaults.
    items_.push_back(TThumbnailItem{fileName, {}, {}, Qt::white, {}, 0});
    endInsertRows();
    return row;
}

void TThumbnailModel::Remove(int row)
{
    if (!Valid(row))
        return;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
}

bool TThumbnailModel::Move(int from, int to)
{
    if (!Valid(from) || !Valid(to) || from == to)
        return false;
    // Qt names the row the item goes before, counted before the move.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return false;
    // With items a b c d e, from 1 and to 3: Qt is told row 4 (before e), erasing b leaves a c d
    // e, and inserting at 3 gives a c d b e.
    TThumbnailItem item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
    endMoveRows();
    return true;
}

void TThumbnailModel::Clear()
{
    beginResetModel();
    items_.clear();
    endResetModel();
}

void TThumbnailModel::SetTopText(int row, const QString& text)
{
    if (!Valid(row) || items_[size_t(row)].TopText == text)
        return;
    items_[size_t(row)].TopText = text;
    Changed(row);
}

void TThumbnailModel::SetBottomText(int row, const QString& text, const QColor& background)
{
    if (!Valid(row))
        return;
    TThumbnailItem& item = items_[size_t(row)];
    if (item.BottomText == text && item.BottomColor == background)
        return;
    item.BottomText = text;
    item.BottomColor = background;
    Changed(row);
}

void TThumbnailModel::SetInfoText(int row, const QString& text, bool notify)
{
    if (!Valid(row) || items_[size_t(row)].InfoText == text)
        return;
    items_[size_t(row)].InfoText = text;
    // With notify false the text still changes, but no dataChanged is sent, so a view sees it only
    // when it repaints the item on its own.
    if (notify)
        Changed(row);
}

void TThumbnailModel::Changed(int row)
{
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}
