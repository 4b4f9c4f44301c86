#pragma once
// The picture search of the main window: the search pane on the left
// (the three fields, the start folder, the Search button) and the results
// page with its labels and "Add to project". The folder walk lets the
// window handle its events between entries, so results appear while the
// walk goes on; a found picture's search information comes from its
// metadata alone, and the results' thumbnails from the view's background
// loading.

#include <QStringList>
#include <QTimer>
#include <string>

#include "SearchTerms.h"
#include "XFindTool.h"

class TVanteloAlbum;

class TPictureSearch {
public:
    explicit TPictureSearch(TVanteloAlbum& window);

    // A search field or the start folder changed: the Search button is
    // enabled when something is looked for and a folder is given.
    void eSChange();
    // Picks the start folder with the folder dialog.
    void eSFolderButtonClick();
    // Runs a whole search; returns when the walk is over. An error while
    // reading a found picture ends the search: the results found so far
    // stay, Search is enabled again, and the error goes on to the caller.
    void aSearchExecute();
    // Shows the chosen result's search information and path.
    void enmvSearchImageSelect(int idx);
    // Appends the selected results to the project view and shows it.
    void aAdd2PrjExecute();

    // The action's enabled state changed: the button follows it when the
    // two agreed before.
    void aSearchChanged();

    bool Searching() const { return searching_; }
    // Ends a running search at the next entry of the walk (the window is
    // closing).
    void Stop() { stopRequested_ = searching_; }

private:
    // The finder's events.
    void ftSearchFound(const std::string& Foundfile, bool IsDirectory);
    void ftSearchSearchOver();
    TSearchTerms Terms() const;
    void StopIfRequested() const;
    // A result is listed at once when none was listed in the last moment;
    // results that come faster wait for the next moment and are listed
    // together, so the view is laid out and painted a few dozen times a
    // second, not once per result.
    void AddResult(const std::string& path);
    void ListPendingResults();

    TVanteloAlbum& window_;
    TXFindTool ftSearch;
    QStringList pendingResults_;
    QTimer resultTimer_;
    bool searching_ = false;
    bool stopRequested_ = false;
    // Set while the end of the walk selects the first result: choosing a
    // result is the user's doing, this is not.
    bool selectingFirst_ = false;
    // The action's enabled state as last seen.
    bool searchEnabled_ = true;
};
