#pragma once
// The program's version as its program file records it (VersionRecord.h),
// and the two texts made of it: the about box's version line and the
// version text of the feedback mail.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

struct TFileVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Third = 0;  // 0: a release; otherwise the beta number
    uint16_t Build = 0;
};

// The version record of the program file at fileName; none when the file
// cannot be read, is not a program file of this machine's kind or has no
// record.
std::optional<TFileVersion> ReadFileVersion(const QString& fileName);

// "Vantelo Ridud Udoruv v1.5", with " beta 3" for a beta.
std::string VersionLine(const TFileVersion& version);

// "v1.5%20build%20120" or "v2.0%20beta%203%20build%207": the blanks are
// already escaped, the text goes into a mail link.
std::string VersionText(const TFileVersion& version);

// The version text of the program file "va" in the program folder, by
// that name whatever the running file is called; "" when it has none.
std::string GetVersionText();
std::string GetVersionText(const std::string& programFolder);
