#pragma once
// The interface language. The choice is the value "LocalizerExt" of the
// program's per-user key: empty or "EXE" keeps the built-in English; any
// other code names the language file beside the program, called like the
// program file with the code as its extension ("va.rus"), a compiled
// translation that replaces the texts of the windows and messages.

#include <QString>
#include <memory>

class QTranslator;

class TKLocUtils {
public:
    TKLocUtils();
    ~TKLocUtils();
    TKLocUtils(const TKLocUtils&) = delete;
    TKLocUtils& operator=(const TKLocUtils&) = delete;

    // The per-user key that stands for "Software\Zizudivozad\Album".
    static constexpr const char* kOrganization = "Zizudivozad";
    static constexpr const char* kApplication = "Album";

    // Reads the stored choice and applies it; answers whether a language
    // file was loaded.
    bool Start();

    // The language file for a code, empty when it does not exist.
    static QString LanguageFile(const QString& code);

    // The stored value, as the key holds it.
    static QString StoredExt();

private:
    std::unique_ptr<QTranslator> translator_;
};

// The one localizer of the program.
TKLocUtils& Localizer();
