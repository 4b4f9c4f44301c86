/*
 * Builds the help file path and the feedback mail link and hands each to ShellOpenDocument. The
 * language comes from the stored code, so OpenHelp passes on any exception ReadLocalizerExt
 * raises.
 */
#include "HelpFeedback.h"

#include "AppFolders.h"
#include "Localizer.h"
#include "MakerAddresses.h"
#include "PathUtils.h"
#include "ShellOpen.h"
#include "VersionInfo.h"

std::string HelpFileFor(const QString& code, const std::string& programFolder)
{
    const char* language = code == QLatin1String("RUS") ? "rus" : "eng";
    return WithSlash(programFolder) + "help/" + language + "/index.html";
}

std::string FeedbackLink(const std::string& versionText)
{
    // Spaces in the subject and body are written as %20; the version text goes in as given.
    return std::string("mailto:") + kSupportMailAddress + "?Subject=Vantelo%20Album%20" + versionText +
           "%20-%20Suggestion&Body=Hello%20Vantelo%20Album%20developers,";
}

void OpenHelp()
{
    ShellOpenDocument(HelpFileFor(ReadLocalizerExt(), ProgramFolder));
}

void SendFeedback()
{
    ShellOpenDocument(FeedbackLink(GetVersionText()));
}
