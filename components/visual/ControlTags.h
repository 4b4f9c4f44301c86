#pragma once
// Enabling a window's controls by the "Tag" value they carry.

#include <cstdint>

class QWidget;

// The name of the dynamic property that holds a control's tag.
constexpr const char* kTagProperty = "Tag";

// Every control the window owns (its child widgets, at any depth) whose
// "Tag" equals tag gets enabled set to the flag; others are left alone.
void EnableControlsByTag(QWidget* window, int32_t tag, bool enabled);
