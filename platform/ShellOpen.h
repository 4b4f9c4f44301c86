#pragma once
// The desktop's handler for documents: xdg-open, found on PATH, stands for
// the program associated with a document.

#include <string>

// The full path of the desktop's handler, empty when there is none.
std::string FindDesktopHandler();

// Starts program detached with one argument, passed as it is (no shell);
// false when it could not be started.
bool StartDetached(const std::string& program, const std::string& argument);

// Opens a document in the desktop's handler; false when there is none or
// it could not be started.
bool ShellOpenDocument(const std::string& document);
