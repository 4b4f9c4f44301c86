/*
 * Builds the program settings dialog from its generated form: it tints the two info labels like
 * tooltips, sets the page icons and the maker's link, ties the Help button to the main window's
 * help action and fills the language list. Choosing a language in cbLang stores it through the
 * localizer at once and then warns that a restart is needed, so Cancel does not undo that choice.
 */
#include "uProgrSett.h"

#include <QAction>
#include <QIcon>
#include <QUrl>

#include "Dialogs.h"
#include "MakerAddresses.h"
#include "TApplication.h"
#include "ui_uProgrSett.h"

TfPrgSet::TfPrgSet(QWidget* owner, QAction* helpAction) : QDialog(owner), ui(std::make_unique<Ui::TfPrgSet>())
{
    InitShellResources();
    ui->setupUi(this);
    // Hides the title bar's context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(464, 344);
    ui->pc->setCurrentIndex(0);

    for (QLabel* info : {ui->lRenameInfo, ui->lClearInfo}) {
        QPalette tip = info->palette();
        tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
        tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
        info->setPalette(tip);
    }
    // The desktop theme's icon is used when the theme has one; otherwise the bundled SVG is.
    ui->iGeneral->setPixmap(QIcon::fromTheme(QStringLiteral("preferences-system"),
                                             QIcon(QStringLiteral(":/icons/progset.svg")))
                                .pixmap(32, 32));
    ui->iLanguage->setPixmap(QIcon::fromTheme(QStringLiteral("preferences-desktop-locale"),
                                              QIcon(QStringLiteral(":/icons/language.svg")))
                                 .pixmap(32, 32));

    // The maker's link as the project settings wizard shows it: bold, in
    // the colour of an application's work space until the mouse is over it.
    const QString address = QString::fromLatin1(kMakerWebAddress);
    // The caption shows only the host part of the address, while SetURL keeps the whole address as
    // the link's target.
    ui->ulSite->setText(QUrl(address).host());
    ui->ulSite->SetURL(address);
    ui->ulSite->SetFontColor(QColor(0xAB, 0xAB, 0xAB));  // clAppWorkSpace
    ui->ulSite->Loaded();

    connect(ui->bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in
    // FillLanguageList, so filling the list never stores a language.
    connect(ui->cbLang, &QComboBox::activated, this, [this] { RunGuarded([this] { cbLangChange(); }); });
    BindHelp(helpAction);
    FormCreate();
}

TfPrgSet::~TfPrgSet() = default;

void TfPrgSet::BindHelp(QAction* helpAction)
{
    // Without an action the button stays disabled and is never connected.
    if (!helpAction) {
        ui->bHelp->setEnabled(false);
        return;
    }
    // The button shows the action's caption and state and runs it.
    auto follow = [this, helpAction] {
        ui->bHelp->setText(helpAction->text());
        ui->bHelp->setEnabled(helpAction->isEnabled());
    };
    follow();
    // Each change of the action copies its caption and enabled state again; the button is the
    // context, so the connection ends when the button does.
    connect(helpAction, &QAction::changed, ui->bHelp, follow);
    connect(ui->bHelp, &QPushButton::clicked, helpAction, &QAction::trigger);
}

void TfPrgSet::FormCreate()
{
    FillLanguageList(ui->cbLang);
}

void TfPrgSet::FillLanguageList(QComboBox* combo)
{
    // Both lists are emptied together so that combo indices match FLanguages; if GetLanguages
    // fails, both stay empty.
    FLanguages.clear();
    combo->clear();
    if (!Localizer().GetLanguages(FLanguages))
        return;
    const TLanguage current = Localizer().CurrentLanguage();
    for (const TLanguage& language : FLanguages) {
        combo->addItem(language.DisplayName);
        // With several entries of one locale the last one stays selected.
        if (language.LocaleId == current.LocaleId)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void TfPrgSet::cbLangChange()
{
    const int index = ui->cbLang->currentIndex();
    // Ignores an index that has no language behind it, such as -1 or any index after a failed
    // fill.
    if (index < 0 || index >= int(FLanguages.size()))
        return;
    Localizer().StoreLanguage(FLanguages[size_t(index)].FileName);
    LanguageChanged();
}

void TfPrgSet::LanguageChanged()
{
    ShowMessage(this, tr("You should restart application to apply changes"), tr("Attention"), QMessageBox::Ok,
                QMessageBox::Warning);
}
