/*
 * Adapts the main window to the publisher's host interface. TWindowProgressBar passes position and
 * maximum straight to the status bar's QProgressBar. TWindowPublishHost routes the enabling of the
 * Start, Stop and Pause actions, the pause caption, the wait cursor, message boxes, event pumping
 * and project reloads to the window and its widgets.
 */
#include "WindowPublishHost.h"

#include <QApplication>
#include <QProgressBar>

#include "BrowserOpen.h"
#include "Dialogs.h"
#include "PictureListEditor.h"
#include "ThumbnailView.h"
#include "uMain.h"
#include "ui_uMain.h"

int TWindowProgressBar::Position() const
{
    return bar_.value();
}

void TWindowProgressBar::SetPosition(int position)
{
    bar_.setValue(position);
}

int TWindowProgressBar::Max() const
{
    return bar_.maximum();
}

void TWindowProgressBar::SetMax(int max)
{
    // A maximum of 0 would turn the bar into a busy indicator; the bar
    // keeps a range of its own while the run counts from 0 to max.
    bar_.setMaximum(max);
}

// window.pBar() must already exist here; the main window creates the progress bar in
// CreateStatusBar before it builds this host.
TWindowPublishHost::TWindowPublishHost(TVanteloAlbum& window) : window_(window), progress_(*window.pBar()) {}

TFileList TWindowPublishHost::ViewFileNames() const
{
    return TPictureListEditor::FileNames(*window_.UI().iemv);
}

void TWindowPublishHost::SetActionsEnabled(bool start, bool stop, bool pause)
{
    window_.UI().aStart->setEnabled(start);
    window_.UI().aStop->setEnabled(stop);
    window_.UI().aPauseResume->setEnabled(pause);
}

void TWindowPublishHost::SetPaused(bool paused)
{
    // The caption names what a click does next: Resume while the run is paused.
    window_.UI().aPauseResume->setText(paused ? QApplication::translate("TVanteloAlbum", "Resume")
                                              : QApplication::translate("TVanteloAlbum", "Pause"));
}

void TWindowPublishHost::SetBusyCursor(bool busy)
{
    // Qt stacks override cursors, so each call with true needs a matching call with false to bring
    // the normal cursor back.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TWindowPublishHost::ShowNotice(const std::string& text)
{
    ShowMessage(&window_, QString::fromStdString(text), QApplication::applicationDisplayName());
}

void TWindowPublishHost::ShowError(const std::string& message)
{
    ShowErrorBox(&window_, QString::fromStdString(message));
}

void TWindowPublishHost::ProcessMessages()
{
    // Lets queued events run during a run, a close request among them; the window's closeEvent
    // checks for being reached while Start is still on the stack.
    QCoreApplication::processEvents();
}

void TWindowPublishHost::ReadProjectFileList()
{
    window_.ReadProjectFileList();
}

void TWindowPublishHost::OpenInBrowser(const std::string& document)
{
    ::OpenInBrowser(document);
}
