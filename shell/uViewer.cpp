#include "uViewer.h"

#include <QKeyEvent>
#include <QMargins>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "PictureView.h"
#include "ui_uViewer.h"

namespace {

// Kept for the whole run of the program, from one viewer to the next.
bool fullScreen = false;
QRect savedRect;

std::optional<TfView::TScreenArea> screenArea;

} // namespace

TViewerSize ViewerClientSize(QSize picture, QSize screen, QSize room)
{
    TViewerSize result;
    if (picture.width() <= screen.width() && picture.height() <= screen.height()) {
        result.Client = picture;
        result.AutoFit = false;
    } else {
        result.Client = QSize(picture.width() / 2, picture.height() / 2);
        result.AutoFit = true;
    }
    // A window system that tells no free area, or none left beside the
    // frame, still has its screen: the window never goes past that.
    if (room.width() <= 0 || room.height() <= 0)
        room = screen;
    const QSize client = result.Client;
    if (room.width() > 0 && room.height() > 0 && (client.width() > room.width() || client.height() > room.height())) {
        // Half of a picture more than twice the screen's size is still
        // larger than the screen.
        const double scale = std::min(double(room.width()) / std::max(1, client.width()),
                                      double(room.height()) / std::max(1, client.height()));
        result.Client = QSize(std::max(1L, std::lround(client.width() * scale)),
                              std::max(1L, std::lround(client.height() * scale)))
                            .boundedTo(room);
        result.AutoFit = true;
    }
    return result;
}

TfView::TfView(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfView>())
{
    ui->setupUi(this);
    // A dialog frame: no minimise or maximise button, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ui->ieView->SetBackground(Qt::black);
    ui->ieView->installEventFilter(this);
}

TfView::~TfView() = default;

TPictureView* TfView::ieView() const
{
    return ui->ieView;
}

bool TfView::FullScreen()
{
    return fullScreen;
}

QRect TfView::SavedRect()
{
    return savedRect;
}

void TfView::SetScreenArea(const std::optional<TScreenArea>& area)
{
    screenArea = area;
}

TfView::TScreenArea TfView::ScreenArea() const
{
    if (screenArea)
        return *screenArea;
    const QScreen* s = screen();
    return {s->geometry(), s->availableGeometry()};
}

QSize TfView::WMGetMinMaxInfo() const
{
    return ScreenArea().Geometry.size();
}

namespace {

// The frame the window system draws around a window, as far as it is known.
QMargins FrameMarginsOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

void TfView::TakePicture(const TPictureView& preview)
{
    // The window exists from here on, so its frame is known where the
    // window system tells it before the window is shown; where it does not,
    // the owner's frame, drawn by the same window manager, stands in.
    create();
    QMargins frame = FrameMarginsOf(*this);
    if (frame.isNull() && parentWidget())
        frame = FrameMarginsOf(*parentWidget()->window());
    // Decorations drawn inside the window report margins below 0; they
    // take no room outside it.
    frame = QMargins(std::max(0, frame.left()), std::max(0, frame.top()), std::max(0, frame.right()),
                     std::max(0, frame.bottom()));
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());

    TScreenArea area = ScreenArea();
    // Without a free area told, the whole screen is free.
    if (area.Available.isEmpty())
        area.Available = area.Geometry;
    const TBitmap& picture = preview.Bitmap();
    // Without a picture (none chosen yet, or the placeholder of one that
    // cannot be read) the window keeps its designed size.
    const QSize shown = picture.Empty() ? size() : QSize(picture.Width, picture.Height);
    const TViewerSize size = ViewerClientSize(shown, area.Geometry.size(), area.Available.size() - frameExtra);
    ui->ieView->SetAutoFit(size.AutoFit);
    if (preview.Unreadable())
        ui->ieView->SetUnreadable();
    else
        ui->ieView->SetBitmap(picture);
    ui->ieView->SetBackground(preview.Background());

    QRect outer(QPoint(), size.Client + frameExtra);
    outer.moveCenter(area.Available.center());
    SetClientRect(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size.Client));
}

void TfView::SetClientRect(const QRect& rect)
{
    const QSize size = rect.size().boundedTo(WMGetMinMaxInfo()).expandedTo(QSize(1, 1));
    setFixedSize(size);
    setGeometry(QRect(rect.topLeft(), size));
}

void TfView::ToggleFullScreen()
{
    fullScreen = !fullScreen;
    if (fullScreen) {
        savedRect = geometry();
        // The client area covers the screen; frame and caption lie outside.
        SetClientRect(ScreenArea().Geometry);
    } else {
        SetClientRect(savedRect);
    }
}

void TfView::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
}

void TfView::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ToggleFullScreen();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        event->ignore();
        break;
    }
}

bool TfView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ieView && event->type() == QEvent::MouseButtonDblClick) {
        ieViewDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfView::ieViewDblClick()
{
    ToggleFullScreen();
}

void ShowViewer(const TPictureView& preview, QWidget* owner)
{
    TfView view(owner);
    view.TakePicture(preview);
    view.exec();
}
