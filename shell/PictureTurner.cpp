#include "PictureTurner.h"

#include "BusyCursor.h"
#include "PictureView.h"
#include "ThumbnailView.h"

void TurnSelectedPictures(TThumbnailView& view, TPictureView& preview, TTurnDirection direction)
{
    TBusyCursor busy;
    for (int idx : view.SelectedImages()) {
        const std::string path = view.ImageFileName(idx).toStdString();
        // The picture is read from its own file for the turn, so a file
        // that cannot be read stops here, before anything is written.
        TurnPictureFile(path, direction);
        view.UpdateImage(idx);
        preview.LoadFromFile(path);
    }
}
