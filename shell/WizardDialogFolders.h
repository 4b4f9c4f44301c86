#pragma once
// Where the project settings wizard's file and folder dialogs open. A
// wizard lives only while it is shown; the main window keeps these for
// the session, so that each dialog opens again where it was last used.

#include "Dialogs.h"

struct TWizardDialogFolders {
    TDialogFolder AddFiles;
    TDialogFolder AddFolder;
    TDialogFolder AlbumFolder;
};
