#include "FileDropTarget.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

TFileDropTarget::TFileDropTarget(QWidget& window, TDropEvent onDrop) : window_(window), onDrop_(std::move(onDrop))
{
    // Widgets without drop handling of their own pass drags up to the window.
    window_.setAcceptDrops(true);
    qApp->installEventFilter(this);
}

TFileDropTarget::~TFileDropTarget()
{
    qApp->removeEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &window_)
        return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const QStringList paths = LocalFiles(drag->mimeData());
    if (paths.isEmpty())
        return false;
    // Files go to the window even over an edit, which would take their
    // names as text.
    drag->acceptProposedAction();
    if (type == QEvent::Drop)
        onDrop_(paths);
    return true;
}
