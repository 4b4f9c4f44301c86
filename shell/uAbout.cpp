/*
 * Shows the about dialog at a fixed size. It fills the web and mail links from the maker's
 * addresses and replaces the version caption with the version record of the running program file,
 * read through ReadFileVersion.
 */
#include "uAbout.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "MakerAddresses.h"
#include "TApplication.h"
#include "VersionInfo.h"
#include "ui_uAbout.h"

TfAbout::TfAbout(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TfAbout>())
{
    InitShellResources();
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(434, 377);
    connect(ui->bOk, &QPushButton::clicked, this, &QDialog::accept);
    ui->bOk->setFocus();
    FormCreate();
}

TfAbout::~TfAbout() = default;

void TfAbout::FormCreate()
{
    // The web link has no URL of its own: a click opens its caption.
    ui->ulWeb->setText(QString::fromLatin1(kMakerWebAddress));
    ui->ulEmail->setText(QString::fromLatin1(kSupportMailAddress));
    // The mail link gets a mailto: URL built from the same address it shows as its caption.
    ui->ulEmail->SetURL(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMailAddress));
    ShowVersion();
}

void TfAbout::ShowVersion()
{
    // Reads the file that is actually running, unlike GetVersionText, which always reads "va" in
    // the program folder.
    ShowVersionOf(QCoreApplication::applicationFilePath());
}

void TfAbout::ShowVersionOf(const QString& programFile)
{
    if (const auto version = ReadFileVersion(programFile))
        ui->lVersion->setText(QString::fromStdString(VersionLine(*version)));
}

void TfAbout::keyPressEvent(QKeyEvent* event)
{
    // "Ok" is the default and the cancel button: Escape presses it too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->bOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
