#pragma once
// Turning the selected pictures of the project view, written back into
// their own files, and the one message that names the pictures a turn or
// a save of search information left as they were.

#include <string>
#include <vector>

#include "PictureTurn.h"

class QWidget;
class TPictureView;
class TThumbnailView;

// Turns every selected picture of the view, in ascending index order, and
// shows each in the preview as its file now is; its thumbnail is made
// anew. Pictures that cannot be written back whole are left as they are,
// and one message at the end says which and why. An error (a file that
// cannot be read, decoded or written) ends the loop at that picture: the
// ones before stay turned, that one and the rest are untouched, the
// message names the pictures left so far, and the error goes on to the
// caller.
void TurnSelectedPictures(TThumbnailView& view, TPictureView& preview, TTurnDirection direction);

// One message box that lists the lines, under its heading; nothing when
// there are none.
void ShowPicturesLeftAsTheyAre(QWidget* owner, const std::vector<std::string>& reasons);
