#pragma once
// The viewer: a modal window that shows the preview's picture at its own
// size, or fitted into a smaller window when it is larger than the
// screen, and switches its picture area to cover the whole screen (Enter
// or a double click; Escape closes it).

#include <QDialog>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

namespace Ui {
class TfView;
}

class TPictureView;

// The client size of a viewer for a picture and whether the picture is
// fitted into it: 1:1 when the picture fits the screen, otherwise half its
// size, fitted. Whatever that gives, the window never exceeds room (the
// screen's available area less the window frame; the screen itself where
// that is empty): a larger client is scaled down to it, keeping the
// picture's aspect, and the picture fitted.
struct TViewerSize {
    QSize Client;
    bool AutoFit = false;
};
TViewerSize ViewerClientSize(QSize picture, QSize screen, QSize room);

class TfView : public QDialog {
    Q_OBJECT
public:
    // The screen viewers measure against: its whole rectangle and the part
    // that windows may take (without panels).
    struct TScreenArea {
        QRect Geometry;
        QRect Available;
    };

    explicit TfView(QWidget* parent = nullptr);
    ~TfView() override;

    TPictureView* ieView() const;

    // Takes the preview's picture and background colour, sizes the window
    // for the picture and centres it on the screen.
    void TakePicture(const TPictureView& preview);

    // The largest client size the window may take: the screen's.
    QSize WMGetMinMaxInfo() const;

    // Program-wide, outliving every viewer: whether the last switch went to
    // the whole screen, and the window rectangle (client area) it saved.
    static bool FullScreen();
    static QRect SavedRect();

    // The screen in use: the one the viewer is on, unless one was set.
    TScreenArea ScreenArea() const;
    // Sets the screen every viewer measures against; nullopt gives back
    // the real one.
    static void SetScreenArea(const std::optional<TScreenArea>& area);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormKeyDown(QKeyEvent* event);
    void ieViewDblClick();
    void ToggleFullScreen();
    // Places the client area; the user cannot resize the window.
    void SetClientRect(const QRect& rect);

    std::unique_ptr<Ui::TfView> ui;
};

// Shows the preview's picture in a modal viewer owned by owner and frees
// the viewer when it closes.
void ShowViewer(const TPictureView& preview, QWidget* owner);
