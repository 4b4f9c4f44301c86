#include "Localizer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

TKLocUtils::TKLocUtils() = default;

// The language loaded goes with the localizer.
TKLocUtils::~TKLocUtils()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

TKLocUtils& Localizer()
{
    static TKLocUtils localizer;
    return localizer;
}

QString TKLocUtils::StoredExt()
{
    QSettings key(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    return key.value(QStringLiteral("LocalizerExt")).toString();
}

QString TKLocUtils::LanguageFile(const QString& code)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString base = program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QLatin1Char('.');
    // The stored code is upper case; the file may carry either case.
    for (const QString& ext : {code, code.toLower(), code.toUpper()}) {
        const QString path = base + ext;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool TKLocUtils::Start()
{
    const QString code = StoredExt().trimmed();
    if (code.isEmpty() || code.compare(QLatin1String("EXE"), Qt::CaseInsensitive) == 0)
        return false;
    const QString file = LanguageFile(code);
    if (file.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
        return false;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}
