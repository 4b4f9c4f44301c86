/*
 * Text, path and error helpers built on POSIX calls and Qt. SysErrorMessage supplies the system
 * text that EOSError and the file-opening errors put in their messages. The path helpers split on
 * '/' alone, and the existence checks follow links through stat.
 */
#include "SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

Exception::Exception(std::string message) : message_(std::move(message)) {}

EOSError::EOSError(int errorCode) : Exception(std::string()), errorCode_(errorCode)
{
    // An error code of 0 gets a fixed message instead of a system text.
    if (errorCode == 0)
        SetMessage("A call to an OS function failed");
    else
        SetMessage(Format("System Error.  Code: %d.\r\n%s", errorCode, SysErrorMessage(errorCode).c_str()));
}

std::string FormatV(const char* fmt, va_list args)
{
    // vsnprintf consumes the list, so the length is measured on a copy; for "%d" and 42, n is 2
    // and the buffer gets 3 bytes.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A format error (negative) and an empty result both give an empty string.
    if (n <= 0)
        return std::string();
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data(), size_t(n));
}

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return s;
}

std::string SysErrorMessage(int errorCode)
{
    char buf[256];
    // The returned pointer is used, not buf, since the text may live elsewhere.
    const char* text = strerror_r(errorCode, buf, sizeof buf);
    std::string s(text ? text : "");
    // Trailing blanks, control bytes and periods are cut, so callers can add their own
    // punctuation.
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        if (c <= 32 || c == '.')
            s.pop_back();
        else
            break;
    }
    return s;
}

void RaiseOSError(int errorCode) { throw EOSError(errorCode); }

void RaiseLastOSError() { RaiseOSError(errno); }

// Bytes up to space count as blank; the unsigned cast keeps UTF-8 bytes from counting.
static bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimLeft(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s)
{
    size_t e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return s.substr(0, e);
}

std::string Trim(const std::string& s) { return TrimRight(TrimLeft(s)); }

std::string UpperCaseAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string LowerCaseAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool SameTextAscii(const std::string& a, const std::string& b)
{
    // Only ASCII letters are folded; other bytes must match exactly.
    return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

std::string AnsiUpperCase(const std::string& s)
{
    return QLocale().toUpper(QString::fromStdString(s)).toStdString();
}

bool AnsiSameText(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string ExtractFilePath(const std::string& path)
{
    const size_t p = path.rfind('/');
    // The folder keeps its trailing slash: "/a/b.jpg" gives "/a/"; a bare name gives an empty
    // folder.
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path)
{
    const size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileExt(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    // The dot is searched in the name alone, so "/a.b/c" has no extension, while "x.tar.gz" gives
    // ".gz", dot included.
    const size_t p = name.rfind('.');
    return p == std::string::npos ? std::string() : name.substr(p);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const std::string name = ExtractFileName(path);
    const size_t p = name.rfind('.');
    const std::string folder = ExtractFilePath(path);
    // A name without a dot gets ext appended: "/a/b" with ".jpg" gives "/a/b.jpg".
    return folder + (p == std::string::npos ? name : name.substr(0, p)) + ext;
}

std::string ExpandFileName(const std::string& path)
{
    if (path.empty())
        return QDir::currentPath().toStdString();
    const bool trailing = path.back() == '/';
    // Relative paths resolve against the current folder; cleanPath drops ".", ".." and a trailing
    // slash, which is put back.
    std::string s = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(path))).toStdString();
    if (trailing && (s.empty() || s.back() != '/'))
        s += '/';
    return s;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // Anything that is not a folder counts, devices and pipes too; links are followed.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path)
{
    if (Trim(path).empty())
        throw EInOutError("Unable to create directory");
    if (DirectoryExists(path))
        return true;
    return QDir().mkpath(QString::fromStdString(path));
}

int64_t FileSizeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        RaiseLastOSError();
    if (S_ISDIR(st.st_mode))
        RaiseOSError(EISDIR);
    return int64_t(st.st_size);
}
