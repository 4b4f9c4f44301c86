#pragma once
// The recursive file finder: walks one folder, or a whole folder tree, and
// reports every entry that matches any of a list of file masks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TXFindTool {
public:
    // Foundfile is the entry's full path; Filesize and TotalSize are in
    // kilobytes (bytes / 1024, not rounded). A handler that clears
    // IsValidFile on a file takes that file out of every later total.
    using TFoundEvent = std::function<void(const std::string& Foundfile, bool IsDirectory,
                                           double Filesize, double TotalSize, bool& IsValidFile)>;
    using TDirectoryChangeEvent = std::function<void(const std::string& Directory)>;
    using TNotifyEvent = std::function<void(TXFindTool& Sender)>;

    bool SubDirectorySearch = true;
    TFoundEvent OnFound;
    TDirectoryChangeEvent OnDirectoryChanged;
    TNotifyEvent OnSearchOver;

    // Reports the matches of Masks, in their order, through the events before
    // it returns. Masks are Windows wildcard masks ("*", "?", "*.*") matched
    // against whole names, ignoring letter case. Each folder's entries come
    // in byte-wise name order; a folder reports its own entries before any of
    // its sub-folders is entered. Folders whose names begin with "." are
    // neither reported nor entered. An exception from a handler leaves the
    // search at once.
    void Search(const std::string& Folder, const std::vector<std::string>& Masks);

private:
    void SearchFolder(std::string folder, const std::vector<std::string>& masks);

    int64_t totalBytes_ = 0;
    double totalKb_ = 0;
};
