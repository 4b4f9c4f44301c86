/*
 * Strips optional double quotes from a document path, joins a relative one to the given folder,
 * and opens it with the desktop's handler program; OpenInBrowser starts that program only after
 * FindExecutableFor has confirmed the document exists.
 */
#include "BrowserOpen.h"

#include "PathUtils.h"
#include "ShellOpen.h"
#include "SysUtils.h"

namespace {

std::string unquoted(const std::string& text)
{
    // Needing two characters keeps a lone quote from being stripped to nothing.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::string documentPath(const std::string& document, const std::string& folder)
{
    const std::string path = unquoted(document);
    // With "\"a.html\"" and folder "/x" this gives "/x/a.html"; a path starting with "/" or an
    // empty folder is left as it is.
    if (!path.empty() && path[0] != '/' && !folder.empty())
        return WithSlash(folder) + path;
    return path;
}

} // namespace

std::string FindExecutableFor(const std::string& document, const std::string& folder)
{
    if (!FileExists(documentPath(document, folder)))
        return std::string();
    return FindDesktopHandler();
}

void OpenInBrowser(const std::string& document)
{
    const std::string program = FindExecutableFor(document);
    if (!FileExists(program))
        return;
    // No folder is given here, so a relative document stays relative to the working directory.
    StartDetached(program, documentPath(document, std::string()));
}
