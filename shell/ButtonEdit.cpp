/*
 * A line edit with a "..." button inside its right edge: a click on it, or Alt+Down, goes to
 * ButtonClick. PlaceButton runs on construction, on a new button width and on every resize, and
 * reserves a right text margin as wide as the button.
 */
#include "ButtonEdit.h"

#include <QKeyEvent>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this))
{
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    // With no focus the button leaves the caret in the edit when clicked.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, &TButtonEdit::ButtonClick);
    PlaceButton();
}

void TButtonEdit::SetButtonWidth(int width)
{
    buttonWidth_ = width;
    PlaceButton();
}

void TButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TButtonEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        button_->click();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TButtonEdit::PlaceButton()
{
    // The text keeps clear of the button.
    setTextMargins(0, 0, buttonWidth_, 0);
    // Inset by one pixel at top, bottom and right: width 200, button 20 and height 24 place it at
    // x 179, y 1, 20 by 22.
    button_->setGeometry(width() - buttonWidth_ - 1, 1, buttonWidth_, height() - 2);
}
