#pragma once
// The search pane's header: a caption in white over a horizontal colour
// gradient.

#include <QColor>
#include <QWidget>

class TGradientHeader : public QWidget {
    Q_OBJECT
public:
    explicit TGradientHeader(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The caption's top edge inside the header.
    void SetCaptionTop(int top);
    void SetColors(const QColor& from, const QColor& to);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    int captionTop_ = 4;
    QColor from_;
    QColor to_;
};
