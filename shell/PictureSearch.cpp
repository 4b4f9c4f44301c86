#include "PictureSearch.h"

#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTabBar>

#include "BusyCursor.h"
#include "Dialogs.h"
#include "FileOps.h"
#include "SearchInfo.h"
#include "SysUtils.h"
#include "PictureAdmission.h"
#include "PictureListEditor.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

namespace {

// Thrown through the finder to end a search that was asked to stop.
struct TSearchStopped {};

// The least time between two listings of results.
constexpr int kResultIntervalMs = 40;

std::string S(const QString& text)
{
    return text.toStdString();
}

} // namespace

TPictureSearch::TPictureSearch(TVanteloAlbum& window) : window_(window)
{
    ftSearch.OnFound = [this](const std::string& Foundfile, bool IsDirectory, double, double, bool&) {
        ftSearchFound(Foundfile, IsDirectory);
    };
    ftSearch.OnDirectoryChanged = [this](const std::string&) { StopIfRequested(); };
    ftSearch.OnSearchOver = [this](TXFindTool&) { ftSearchSearchOver(); };
    resultTimer_.setSingleShot(true);
    resultTimer_.setInterval(kResultIntervalMs);
    resultTimer_.callOnTimeout([this] {
        if (pendingResults_.isEmpty())
            return;
        ListPendingResults();
        resultTimer_.start();
    });
    Ui::TVanteloAlbum& ui = window_.UI();
    searchEnabled_ = ui.aSearch->isEnabled();
    // The values come from picture files: shown as they stand, never as
    // markup.
    for (QLabel* label : {ui.lSCaption, ui.lSKeywords, ui.lSCategory})
        label->setTextFormat(Qt::PlainText);
}

TSearchTerms TPictureSearch::Terms() const
{
    const Ui::TVanteloAlbum& ui = window_.UI();
    return {S(ui.eSCaption->text()), S(ui.eSWords->text()), S(ui.eSCategory->text())};
}

void TPictureSearch::eSChange()
{
    Ui::TVanteloAlbum& ui = window_.UI();
    // A folder text of blanks counts as given: its length alone decides.
    ui.bSearch->setEnabled(!SearchTermsBlank(Terms()) && !ui.eSFolder->text().isEmpty());
}

void TPictureSearch::aSearchChanged()
{
    Ui::TVanteloAlbum& ui = window_.UI();
    const bool enabled = ui.aSearch->isEnabled();
    if (enabled == searchEnabled_)
        return;
    if (ui.bSearch->isEnabled() == searchEnabled_)
        ui.bSearch->setEnabled(enabled);
    searchEnabled_ = enabled;
}

void TPictureSearch::eSFolderButtonClick()
{
    const QString folder = TDialogs::Current().ExistingDirectory(
        &window_, TVanteloAlbum::tr("Выбор каталога"), TVanteloAlbum::tr("Выберите каталог для начала поиска"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (!folder.isEmpty())
        window_.UI().eSFolder->setText(folder);
}

void TPictureSearch::aSearchExecute()
{
    if (searching_)
        return;
    Ui::TVanteloAlbum& ui = window_.UI();
    ui.aSearch->setEnabled(false);
    ui.lSCaption->clear();
    ui.lSKeywords->clear();
    ui.lSCategory->clear();
    ui.enmvSearch->Clear();
    window_.ts()->setCurrentIndex(1);

    QScopedValueRollback searching(searching_, true);
    stopRequested_ = false;
    ftSearch.SubDirectorySearch = true;
    try {
        ftSearch.Search(S(ui.eSFolder->text()), {"*.jpg"});
    } catch (const TSearchStopped&) {
        ListPendingResults();
        ui.aSearch->setEnabled(true);
    } catch (...) {
        // The search ends here in order: what was found stays listed and
        // a new search can start; the error box shows what went wrong.
        ListPendingResults();
        ui.aSearch->setEnabled(true);
        throw;
    }
}

void TPictureSearch::AddResult(const std::string& path)
{
    pendingResults_.append(QString::fromStdString(path));
    if (resultTimer_.isActive())
        return;
    ListPendingResults();
    resultTimer_.start();
}

void TPictureSearch::ListPendingResults()
{
    resultTimer_.stop();
    TThumbnailView& view = *window_.UI().enmvSearch;
    for (const QString& path : std::as_const(pendingResults_))
        TPictureListEditor::AppendPicture(view, path.toStdString());
    pendingResults_.clear();
}

void TPictureSearch::StopIfRequested() const
{
    if (stopRequested_)
        throw TSearchStopped();
}

void TPictureSearch::ftSearchFound(const std::string& Foundfile, bool IsDirectory)
{
    StopIfRequested();
    // The walk reports folders whose names end in ".jpg" too, and named
    // pipes and devices: they hold no search information (and a pipe would
    // have the reader wait for a writer).
    if (IsDirectory || !IsRegularFile(Foundfile))
        return;
    TSearchInfo info;
    ReadSearchInfo(Foundfile, info.Name, info.Keywords, info.Category);
    // The fields may have been emptied while the search runs.
    const TSearchTerms terms = Terms();
    if (SearchTermsBlank(terms) || !SearchInfoMatches(info, terms))
        return;
    AddResult(Foundfile);
}

void TPictureSearch::ftSearchSearchOver()
{
    ListPendingResults();
    Ui::TVanteloAlbum& ui = window_.UI();
    if (ui.enmvSearch->ImageCount() > 0) {
        QScopedValueRollback selecting(selectingFirst_, true);
        ui.enmvSearch->SetSelectedImage(0);
    }
    ui.aSearch->setEnabled(true);
}

void TPictureSearch::enmvSearchImageSelect(int idx)
{
    if (selectingFirst_)
        return;
    Ui::TVanteloAlbum& ui = window_.UI();
    TBusyCursor busy;
    const QString path = ui.enmvSearch->ImageFileName(idx);
    TSearchInfo info;
    // A result changed or damaged since the search shows its path and no
    // information; choosing it is no reason for an error box.
    try {
        ReadSearchInfo(S(path), info.Name, info.Keywords, info.Category);
    } catch (const std::exception&) {
        info = TSearchInfo();
    }
    ui.lSCaption->setText(QString::fromStdString(info.Name));
    ui.lSKeywords->setText(QString::fromStdString(info.Keywords));
    ui.lSCategory->setText(QString::fromStdString(info.Category));
    ui.lSPath->SetFileName(path);
}

void TPictureSearch::aAdd2PrjExecute()
{
    Ui::TVanteloAlbum& ui = window_.UI();
    TPictureAdmission admission;
    for (int idx : ui.enmvSearch->SelectedImages())
        if (admission.Admit(ui.enmvSearch->ImageFileName(idx)))
            TPictureListEditor::AppendPicture(*ui.iemv, ui.enmvSearch->ImageFileName(idx).toStdString());
    window_.ts()->setCurrentIndex(0);
    admission.Report(&window_);
}
