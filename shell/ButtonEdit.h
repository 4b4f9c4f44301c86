#pragma once
// A one-line edit with a small button at its right end; Alt+Down presses
// the button from the keyboard.

#include <QLineEdit>

class QToolButton;

class TButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget* parent = nullptr);

    QToolButton* Button() const { return button_; }
    void SetButtonWidth(int width);

signals:
    void ButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceButton();

    QToolButton* button_;
    int buttonWidth_ = 17;
};
