#pragma once
// The texts of the cabinet library's error numbers. They are translatable
// texts of the program (context "CabSTConsts"), so the interface language
// replaces them like every other message.

#include <string>

// The text of an FDI error number; "FDI error" for a number outside the
// table.
std::string FdiErrorText(int error);
// The text of an FCI error number; "FCI error" for a number outside the
// table.
std::string FciErrorText(int error);
