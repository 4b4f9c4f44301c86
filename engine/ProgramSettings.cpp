#include "ProgramSettings.h"

#include <algorithm>
#include <cstdint>

#include "AppFolders.h"
#include "ElIniFile.h"
#include "MRUList.h"
#include "SysUtils.h"

namespace {

// Every step makes sure the settings folder is there; a folder that cannot
// be made shows up as the store's own error when the file is used.
std::string PrepareSettingsPath(TElIniFile& store)
{
    try {
        ForceDirectories(SettingsFolder);
    } catch (const std::exception&) {
    }
    const std::string path = ProgramSettingsPath();
    store.SetPath(path);
    return path;
}

// The number n whose decimal text names the value, as the store matches
// names (blanks at either end do not count); -1 for any other name.
int64_t EntryNumber(const std::string& name)
{
    const std::string digits = Trim(name);
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1))
        return -1;
    int64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

std::string ProgramSettingsPath()
{
    return SettingsFolder + "va.ini";
}

bool LoadWindowSettings(TElIniFile& store, TWindowPlacement& placement, std::vector<std::string>& recent)
{
    const std::string path = PrepareSettingsPath(store);
    if (!FileExists(path))
        return false;
    store.Load();
    const TWindowPlacement defaults;
    placement.Width = store.ReadInteger("Position", "Width", defaults.Width);
    placement.Height = store.ReadInteger("Position", "Height", defaults.Height);
    placement.Left = store.ReadInteger("Position", "Left", defaults.Left);
    placement.Top = store.ReadInteger("Position", "Top", defaults.Top);
    placement.MView = store.ReadInteger("Position", "MView", defaults.MView);
    placement.LView = store.ReadInteger("Position", "LView", defaults.LView);
    // The entries are the values "0" to Count-1 in their order, blank ones
    // skipped, as many as the list holds. They are looked for among the
    // values the file has rather than by counting up to Count: a file that
    // claims two thousand million entries must not hold up the start.
    const int count = store.ReadInteger("MRU", "Count", 0);
    std::vector<int32_t> numbers;
    for (const std::string& name : store.ReadSection("MRU")) {
        const int64_t n = EntryNumber(name);
        if (n >= 0 && n < count)
            numbers.push_back(int32_t(n));
    }
    std::sort(numbers.begin(), numbers.end());
    for (const int32_t n : numbers) {
        if (recent.size() >= size_t(TMRUList::kMaxItems))
            break;
        const std::string entry = store.ReadString("MRU", std::to_string(n), "");
        if (!Trim(entry).empty())
            recent.push_back(entry);
    }
    return true;
}

void LoadProgramOptions(TElIniFile& store, bool& renameFiles, bool& clearFolder)
{
    const std::string path = PrepareSettingsPath(store);
    if (!FileExists(path))
        return;
    store.Load();
    renameFiles = store.ReadBool("Images", "Rename", false);
    clearFolder = store.ReadBool("Program", "Clear", false);
}

void SaveProgramOptions(TElIniFile& store, bool renameFiles, bool clearFolder)
{
    PrepareSettingsPath(store);
    store.WriteBool("Images", "Rename", renameFiles);
    store.WriteBool("Program", "Clear", clearFolder);
    store.Save();
}

void SaveWindowSettings(TElIniFile& store, const TWindowPlacement& placement, const std::vector<std::string>& recent)
{
    PrepareSettingsPath(store);
    store.WriteInteger("Position", "Width", placement.Width);
    store.WriteInteger("Position", "Height", placement.Height);
    store.WriteInteger("Position", "Left", placement.Left);
    store.WriteInteger("Position", "Top", placement.Top);
    store.WriteInteger("Position", "MView", placement.MView);
    store.WriteInteger("Position", "LView", placement.LView);
    // Count always matches the entries: a path that the file could not
    // keep is left out before anything is written (a write refused half way
    // would leave a Count promising entries that are not there), and
    // entries of a longer earlier list go.
    std::vector<std::string> kept;
    for (const std::string& path : recent)
        if (TElIniFile::CanKeepValue(path) && kept.size() < size_t(TMRUList::kMaxItems))
            kept.push_back(path);
    store.ClearKey("MRU");
    store.WriteInteger("MRU", "Count", int(kept.size()));
    for (size_t n = 0; n < kept.size(); ++n)
        store.WriteString("MRU", std::to_string(n), kept[n]);
    store.Save();
}
