#pragma once
// A drop target for files that covers a whole window: files dropped on any
// of its widgets, edits included, arrive as one list of paths, in the
// order of the drop. Other drags are left to the widgets.

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

class TFileDropTarget : public QObject {
public:
    using TDropEvent = std::function<void(const QStringList& paths)>;

    // The target watches the application's events while it lives.
    TFileDropTarget(QWidget& window, TDropEvent onDrop);
    ~TFileDropTarget() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    TDropEvent onDrop_;
};
