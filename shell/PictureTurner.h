#pragma once
// Turning the selected pictures of the project view, written back into
// their own files.

#include "PictureTurn.h"

class TPictureView;
class TThumbnailView;

// Turns every selected picture of the view, in ascending index order, and
// shows each in the preview as its file now is; its thumbnail is made
// anew. An error (a file that cannot be read, decoded or written) ends the
// loop at that picture: the ones before stay turned, that one and the rest
// are untouched, and the error goes on to the caller.
void TurnSelectedPictures(TThumbnailView& view, TPictureView& preview, TTurnDirection direction);
