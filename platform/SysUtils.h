#pragma once
// The run-time library's basics that every layer shares: the exception
// classes whose messages reach the central error box, the system's error
// texts, text trimming and case, and file-name parts. Texts are UTF-8.

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>

// Base of every error the program raises; its message is what the user sees.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    void SetMessage(std::string message) { message_ = std::move(message); }

private:
    std::string message_;
};

// A failed system call: "System Error.  Code: %d.\r\n%s".
class EOSError : public Exception {
public:
    explicit EOSError(int errorCode);
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A folder that cannot be created.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// printf-style formatting into a string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// The system's message text for an error code, without trailing full stops,
// blanks or control characters.
std::string SysErrorMessage(int errorCode);

[[noreturn]] void RaiseOSError(int errorCode);
[[noreturn]] void RaiseLastOSError();

// Removes every leading and trailing character whose code is 32 or less.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

// Letter case of the ASCII letters only.
std::string UpperCaseAscii(std::string s);
std::string LowerCaseAscii(std::string s);
bool SameTextAscii(const std::string& a, const std::string& b);

// Letter case of every letter (UTF-8 text, the user's locale rules).
std::string AnsiUpperCase(const std::string& s);
bool AnsiSameText(const std::string& a, const std::string& b);

// File-name parts; "/" separates folders.
std::string ExtractFilePath(const std::string& path);  // folder part with its trailing "/"
std::string ExtractFileName(const std::string& path);  // text after the last "/"
std::string ExtractFileExt(const std::string& path);   // from the name's last "." to its end
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string ExpandFileName(const std::string& path);   // absolute and normalised

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);
// Creates a folder with every missing level; false on failure. An empty
// path raises "Unable to create directory".
bool ForceDirectories(const std::string& path);
// Size of a file in bytes; raises EOSError when it cannot be read.
int64_t FileSizeOf(const std::string& path);
