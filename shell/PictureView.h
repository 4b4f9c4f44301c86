#pragma once
// A picture widget over our bitmap: the preview of the main window. The
// picture is fitted into the widget keeping its aspect (or shown 1:1),
// centred on the background colour, smoothly scaled. The scaled image is
// made once per size, outside painting where it can be: a resize first
// stretches the image at hand and scales smoothly after a short delay, so
// dragging a splitter stays fluid. Painting never decodes.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <string>

#include "Bitmap.h"
#include "ImageCodec.h"

class TPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureView(QWidget* parent = nullptr);

    // Decodes the whole picture, the format chosen by the file's extension.
    // Raises the imaging layer's error when the file cannot be read or
    // decoded; the picture shown and its parameters then stay as they were.
    void LoadFromFile(const std::string& path);
    // Loads the picture as LoadFromFile does, for showing it when it is
    // chosen; a file that cannot be read or decoded shows the placeholder
    // of an unreadable picture instead, with empty parameters, and raises
    // nothing. Returns whether the picture was loaded.
    bool ShowFile(const std::string& path);
    // True while the placeholder stands in for a picture.
    bool Unreadable() const { return unreadable_; }
    // Shows a copy of the bitmap; the parameters stay.
    void SetBitmap(const TBitmap& bitmap);
    // Shows the placeholder of an unreadable picture: no bitmap, empty
    // parameters.
    void SetUnreadable();
    const TBitmap& Bitmap() const { return bitmap_; }
    // The loaded picture's size as stored in its file, its depth and its
    // metadata (the IPTC list among it).
    TPictureInfo& Params() { return params_; }
    const TPictureInfo& Params() const { return params_; }

    void SetBackground(const QColor& color);
    QColor Background() const { return background_; }
    // On: fitted into the widget keeping its aspect, enlarged or reduced;
    // off: shown 1:1. Centred either way.
    void SetAutoFit(bool on);
    bool AutoFit() const { return autoFit_; }

    // Where the picture is drawn, in the widget's coordinates (empty when
    // there is no picture).
    QRect PictureRect() const;
    // The image as painted at PictureRect's size.
    QImage ShownImage() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the image painted at the current size.
    void Rescale();
    void PictureChanged();

    TBitmap bitmap_;
    TPictureInfo params_;
    QColor background_ = Qt::white;
    bool autoFit_ = true;
    bool unreadable_ = false;
    QImage shown_;
    QTimer rescaleTimer_;
};
