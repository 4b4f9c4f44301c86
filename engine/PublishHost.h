#pragma once
// What a publish run needs of the window that hosts it: the picture list of
// the project view, the progress bar, the Start, Stop and Pause actions and
// the message boxes. The engine reaches the window only through this, so
// runs can be driven without widgets.

#include <string>

#include "VATypes.h"

class TProgressBar {
public:
    virtual ~TProgressBar() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Max() const = 0;
    virtual void SetMax(int max) = 0;
};

class TPublishHost {
public:
    virtual ~TPublishHost() = default;

    // The file names of the project view's pictures, in view order.
    virtual TFileList ViewFileNames() const = 0;
    virtual TProgressBar& ProgressBar() = 0;
    virtual void SetActionsEnabled(bool start, bool stop, bool pause) = 0;
    // Tells whether the workers are paused, for the Pause action's look.
    virtual void SetPaused(bool paused) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // A notice in a plain message box with an OK button.
    virtual void ShowNotice(const std::string& text) = 0;
    // An error that ended the run, for the central error box.
    virtual void ShowError(const std::string& message) = 0;
    // Lets the window process pending events.
    virtual void ProcessMessages() = 0;
    // Reads the project's picture list back after the pages are written.
    virtual void ReadProjectFileList() = 0;
    // Opens the first index page (the quoted path of "index.html").
    virtual void OpenInBrowser(const std::string& document) = 0;
};
