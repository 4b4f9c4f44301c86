#pragma once
// Where a window restored from the settings goes: the screens the saved
// place was on may be gone (a second monitor unplugged, a smaller one
// plugged in), and a window placed there could not be reached.

#include <QList>
#include <QRect>

// The window's rectangle (top-left corner and client size) moved and
// shrunk into the available area of a screen. areas are the screens'
// available areas, the primary first. A window whose top-left corner lies
// in an area and whose size fits it stays as it was, as the user left it;
// otherwise it takes the area it overlaps most (the primary when none),
// no larger than that area and wholly inside it.
QRect FitOnScreen(const QRect& wanted, const QList<QRect>& areas);

// The available areas of the screens there are now, the primary first.
QList<QRect> AvailableScreenAreas();
