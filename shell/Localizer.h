#pragma once
// The interface language. The choice is the value "LocalizerExt" of the
// program's per-user key: empty or "EXE" keeps the built-in English; any
// other code names the language file beside the program, called like the
// program file with the code as its extension ("va.rus"), a compiled
// translation that replaces the texts of the windows and messages.
//
// A language file describes itself: its translations of the built-in
// language's display name and locale id (the two description texts below)
// are its own display name and locale id.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QTranslator;

// One interface language.
struct TLanguage {
    QString FileName;  // empty for the built-in language
    QString LocaleId;  // "en_US", "ru_RU"
    QString DisplayName;
};

class TKLocUtils {
public:
    TKLocUtils();
    ~TKLocUtils();
    TKLocUtils(const TKLocUtils&) = delete;
    TKLocUtils& operator=(const TKLocUtils&) = delete;

    // The per-user key that stands for "Software\Zizudivozad\Album".
    static constexpr const char* kOrganization = "Zizudivozad";
    static constexpr const char* kApplication = "Album";
    static constexpr const char* kValueName = "LocalizerExt";

    // The two description texts and the context they are translated in.
    static constexpr const char* kDescriptionContext = "TKLocUtils";
    static constexpr const char* kDisplayNameText = "English";
    static constexpr const char* kDisplayNameComment = "display name of the interface language";
    static constexpr const char* kLocaleIdText = "en_US";
    static constexpr const char* kLocaleIdComment = "locale id of the interface language";

    // The program file beside which the language files lie: the running
    // program's unless another is set.
    QString ProgramFile() const;
    void SetProgramFile(const QString& fileName);

    // Reads the stored choice and applies it; answers whether a language
    // file was loaded.
    bool Start();

    // The language file for a code, empty when it does not exist.
    QString LanguageFile(const QString& code) const;

    // The stored value, as the key holds it.
    static QString StoredExt();

    // Lists the built-in language and then every language file beside the
    // program, in the order the file system lists them; false (and the
    // list left empty) when the program's folder does not exist.
    bool GetLanguages(std::vector<TLanguage>& list) const;
    // The language the program runs with.
    TLanguage CurrentLanguage() const;
    // Stores the choice of a listed language's file ("" for the built-in
    // one) for the next start; the running program keeps its texts.
    void StoreLanguage(const QString& fileName) const;

    static TLanguage BuiltInLanguage();

private:
    void Unload();

    QString programFile_;
    std::unique_ptr<QTranslator> translator_;
    QByteArray translation_;  // the loaded file's bytes, which the translator reads in place
    std::unique_ptr<QTranslator> qtTranslator_;
    TLanguage current_;
};

// The one localizer of the program.
TKLocUtils& Localizer();

// The stored language code, "" when there is none; a value that is not a
// single text raises "Invalid data type for 'LocalizerExt'".
QString ReadLocalizerExt();
