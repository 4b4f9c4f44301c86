#pragma once
// Conversion of Windows-1251 (Windows Cyrillic) text to KOI8-R, for pages
// published in the KOI8-R encoding.

#include <string>

// Returns the text with every byte 0x80 to 0xFF replaced by its KOI8-R
// counterpart (or an ASCII stand-in where KOI8-R lacks the character); bytes
// below 0x80 are copied. The result has the length of the argument.
std::string WinToKoi(const std::string& text);
