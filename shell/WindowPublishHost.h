#pragma once
// The main window as the host of a publish run: the project view's
// pictures, the status bar's progress bar, the Start, Stop and Pause
// actions and the message boxes.

#include "PublishHost.h"

class QProgressBar;
class TVanteloAlbum;

class TWindowProgressBar : public TProgressBar {
public:
    explicit TWindowProgressBar(QProgressBar& bar) : bar_(bar) {}
    int Position() const override;
    void SetPosition(int position) override;
    int Max() const override;
    void SetMax(int max) override;

private:
    QProgressBar& bar_;
};

class TWindowPublishHost : public TPublishHost {
public:
    explicit TWindowPublishHost(TVanteloAlbum& window);

    TFileList ViewFileNames() const override;
    TProgressBar& ProgressBar() override { return progress_; }
    void SetActionsEnabled(bool start, bool stop, bool pause) override;
    void SetPaused(bool paused) override;
    void SetBusyCursor(bool busy) override;
    void ShowNotice(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ProcessMessages() override;
    void ReadProjectFileList() override;
    void OpenInBrowser(const std::string& document) override;

private:
    TVanteloAlbum& window_;
    TWindowProgressBar progress_;
};
