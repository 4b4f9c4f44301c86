/*
 * Keeps the interface language in one TKLocUtils. Start reads the stored code from QSettings,
 * finds the matching language file beside the program file and installs it as a QTranslator, with
 * Qt's own translation for the file's locale id where one exists. The translator reads the file's
 * bytes in place from translation_. Unload drops the translators and those bytes together and
 * resets the current language to the built-in one; Start calls it first. GetLanguages loads each
 * candidate file only to read its two description texts, and StoreLanguage writes the choice back
 * for the next start.
 */
#include "Localizer.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <stdexcept>

namespace {

std::unique_ptr<QSettings> Key()
{
    // A fresh settings object on each call, opened with the key's organization and application
    // names.
    return std::make_unique<QSettings>(QString::fromLatin1(TKLocUtils::kOrganization),
                                       QString::fromLatin1(TKLocUtils::kApplication));
}

// Extensions of files beside the program that are never language files.
bool Excluded(const QFileInfo& file)
{
    const QString last = file.suffix().toLower();
    // The extension is compared lower-cased, so "VA.EXE" is excluded as well as "va.exe".
    return last == QLatin1String("ntv") || last == QLatin1String("exe") || last == QLatin1String("~ex") ||
           last == QLatin1String("bak");
}

// Loads the compiled translation at path, exactly that file; bytes keeps
// the data the translator reads from.
bool LoadTranslation(const QString& path, QTranslator& translator, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // An empty file is refused before loading. The translator keeps pointing into bytes, so bytes
    // must outlive it.
    return !bytes.isEmpty() &&
           translator.load(reinterpret_cast<const uchar*>(bytes.constData()), int(bytes.size()));
}

// What a loaded language file says about itself; a file without a
// description goes by its extension.
TLanguage Describe(const QTranslator& translator, const QString& path)
{
    TLanguage language;
    language.FileName = path;
    language.DisplayName = translator.translate(TKLocUtils::kDescriptionContext, TKLocUtils::kDisplayNameText,
                                                TKLocUtils::kDisplayNameComment);
    // translate() answers an empty string when the file lacks the text; a file "va.deu" without a
    // description is then shown as "DEU".
    if (language.DisplayName.isEmpty())
        language.DisplayName = QFileInfo(path).suffix().toUpper();
    // An empty locale id makes Start skip Qt's own translation.
    language.LocaleId =
        translator.translate(TKLocUtils::kDescriptionContext, TKLocUtils::kLocaleIdText, TKLocUtils::kLocaleIdComment);
    return language;
}

// Makes lupdate keep the two description texts in every translation.
struct TNoop {
    const char* source;
    const char* comment;
};
[[maybe_unused]] const TNoop kDescriptionTexts[] = {
    QT_TRANSLATE_NOOP3("TKLocUtils", "English", "display name of the interface language"),
    QT_TRANSLATE_NOOP3("TKLocUtils", "en_US", "locale id of the interface language"),
};

} // namespace

// Until Start loads a file, the current language is the built-in one.
TKLocUtils::TKLocUtils() : current_(BuiltInLanguage()) {}

// The language loaded goes with the localizer.
TKLocUtils::~TKLocUtils()
{
    Unload();
}

TKLocUtils& Localizer()
{
    static TKLocUtils localizer;
    return localizer;
}

void TKLocUtils::Unload()
{
    // The program's localizer outlives the application object, whose list
    // of translations goes with it.
    if (QCoreApplication::instance()) {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        if (qtTranslator_)
            QCoreApplication::removeTranslator(qtTranslator_.get());
    }
    // The translators go before their bytes, since translator_ reads from translation_.
    translator_.reset();
    qtTranslator_.reset();
    translation_.clear();
    current_ = BuiltInLanguage();
}

TLanguage TKLocUtils::BuiltInLanguage()
{
    return {QString(), QString::fromLatin1(kLocaleIdText), QString::fromLatin1(kDisplayNameText)};
}

QString TKLocUtils::ProgramFile() const
{
    // An empty programFile_ means the running executable.
    return programFile_.isEmpty() ? QCoreApplication::applicationFilePath() : programFile_;
}

void TKLocUtils::SetProgramFile(const QString& fileName)
{
    programFile_ = fileName;
}

QString TKLocUtils::StoredExt()
{
    // The raw value, neither trimmed nor type-checked as ReadLocalizerExt does.
    return Key()->value(QString::fromLatin1(kValueName)).toString();
}

QString TKLocUtils::LanguageFile(const QString& code) const
{
    const QFileInfo program(ProgramFile());
    const QString prefix = program.completeBaseName() + QLatin1Char('.');
    // The stored code is upper case; the file's extension may be written
    // in any case.
    const QString exact = program.absolutePath() + QLatin1Char('/') + prefix + code;
    // The exact name is tried first. The scan below matches the extension in any case, while the
    // base name and dot must match as written: code "RUS" finds "va.rus" but not "VA.rus" or
    // "va.russ".
    if (QFileInfo(exact).isFile())
        return exact;
    QDirIterator files(program.absolutePath(), QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.fileName().size() == prefix.size() + code.size() && file.fileName().startsWith(prefix) &&
            file.fileName().endsWith(code, Qt::CaseInsensitive))
            return file.absoluteFilePath();
    }
    return {};
}

bool TKLocUtils::Start()
{
    // Unloading first keeps a repeated Start from stacking translators.
    Unload();
    const QString code = StoredExt().trimmed();
    // An empty code, or "EXE" in any case, means built-in English with nothing loaded.
    if (code.isEmpty() || code.compare(QLatin1String("EXE"), Qt::CaseInsensitive) == 0)
        return false;
    const QString file = LanguageFile(code);
    if (file.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!LoadTranslation(file, *translator, translation_))
        return false;
    // current_ changes only after a successful load, so on any false return it stays the built-in
    // language.
    QCoreApplication::installTranslator(translator.get());
    current_ = Describe(*translator, file);
    translator_ = std::move(translator);

    // Qt's own texts (the buttons of message boxes, the file dialogs) in
    // the same language, where the system has them.
    if (!current_.LocaleId.isEmpty()) {
        auto qt = std::make_unique<QTranslator>();
        // Looks for qtbase files named after the locale in Qt's translations folder. When none
        // loads, Qt's own texts stay untranslated and Start still answers true.
        if (qt->load(QLocale(current_.LocaleId), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            qtTranslator_ = std::move(qt);
        }
    }
    return true;
}

bool TKLocUtils::GetLanguages(std::vector<TLanguage>& list) const
{
    list.clear();
    const QFileInfo program(ProgramFile());
    // With no program folder, the list stays empty (it was cleared above) and the answer is false.
    if (!QFileInfo(program.absolutePath()).isDir())
        return false;
    list.push_back(BuiltInLanguage());
    const QString prefix = program.completeBaseName() + QLatin1Char('.');
    QDirIterator files(program.absolutePath(), QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // A name that is only the prefix, like "va.", or that carries an excluded extension is
        // skipped; files that fail to load as translations are skipped below.
        if (!file.fileName().startsWith(prefix) || file.fileName().size() == prefix.size() || Excluded(file))
            continue;
        QTranslator translator;
        QByteArray bytes;
        if (LoadTranslation(file.absoluteFilePath(), translator, bytes))
            list.push_back(Describe(translator, file.absoluteFilePath()));
    }
    return true;
}

TLanguage TKLocUtils::CurrentLanguage() const
{
    return current_;
}

void TKLocUtils::StoreLanguage(const QString& fileName) const
{
    // The built-in language is stored as "EXE"; a file "/opt/va.rus" is stored as "RUS", which
    // Start then looks up.
    const QString ext = fileName.isEmpty() ? QStringLiteral("EXE") : QFileInfo(fileName).suffix().toUpper();
    const auto key = Key();
    key->setValue(QString::fromLatin1(kValueName), ext);
    // sync() writes the value to storage right away.
    key->sync();
}

QString ReadLocalizerExt()
{
    const auto key = Key();
    const QString name = QString::fromLatin1(TKLocUtils::kValueName);
    if (!key->contains(name))
        return {};
    const QVariant value = key->value(name);
    // A value of another type, e.g. a number, raises an error instead of being converted.
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(
            QCoreApplication::translate("TRegistry", "Invalid data type for '%1'").arg(name).toStdString());
    return value.toString();
}
