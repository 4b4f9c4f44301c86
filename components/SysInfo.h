#pragma once
// Facts about the system: processor count, special folders, version kind.

#include <cstdint>
#include <string>

// Version kinds. Callers compare by ordinal value, so the numbers and their
// order are kept.
enum TOSKind : uint8_t {
    okUnknown = 0,
    okWin32s = 1,
    okWin95 = 2,
    okWin98 = 3,
    okWinNT4 = 4,
    okWin2000 = 5,
    okWinXP = 6,
    okWinME = 7,
    okWin2003 = 8,
    okWinVista = 9,
    okWin7 = 10,
};

// Special-folder ids the program asks for.
constexpr int CSIDL_PERSONAL = 5;  // the user's documents folder
constexpr int CSIDL_APPDATA = 26;  // the per-user settings folder

int32_t GetProcessorCount();

// The folder's path with a trailing "/", or empty when the folder is not
// known: 26 is the XDG config home, 5 the XDG documents folder when it
// exists.
void GetSpecialFolder(int id, std::string& path);

// There is no Windows version here.
TOSKind GetOSKind();
