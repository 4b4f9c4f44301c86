#pragma once
// Help and feedback of the Help menu: the help pages of the interface
// language and a mail to the maker that carries the program's version.

#include <QString>
#include <string>

// The help pages in the program folder for a language code: only "RUS"
// (exactly so) picks the Russian pages, every other code the English ones.
std::string HelpFileFor(const QString& code, const std::string& programFolder);

// The feedback mail link with the version text ("" when there is none).
std::string FeedbackLink(const std::string& versionText);

// Open the help pages of the stored language, and a new feedback mail, in
// the desktop's handler; what the handler does is not looked at.
void OpenHelp();
void SendFeedback();
