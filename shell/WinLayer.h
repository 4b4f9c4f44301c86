#pragma once
// Translucent top-level windows, where the window system can show them.

#include <cstdint>

class QWidget;

// Finds out whether the window system can make windows translucent.
bool InitLayeredWindows();
bool LayeredWindowsSupported();
// Gives a top-level window the opacity of Percent (1 to 100) as an alpha
// of Percent * 255 div 100; answers whether the look-up was done.
bool SetWindowTransparency(QWidget* wnd, uint8_t percent);
// The alpha that SetWindowTransparency gives for a percentage.
int TransparencyAlpha(uint8_t percent);
