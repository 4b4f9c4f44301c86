#pragma once
// The check a publish run makes before it writes, moves or clears anything:
// the album folder may hold the project's own pictures (a site kept with
// its photos in SITE/images, published into SITE), and the run must not
// write over, rename, move or clear away any of them.

#include <string>
#include <vector>

#include "VATypes.h"

// The message that refuses a run with the properties (album folder,
// resizing, rows and columns) which would touch one of the pictures,
// naming the first such picture in list order and why; empty when the run
// touches none of them. A picture counts as touched when it lies in the
// album folder that "Clear album folder" moves to the trash (compared as
// listed, as resolved, and by the identity of the folders above it), or
// when it is (by device and inode, so hard links and symbolically linked
// folders count) a file the run writes or renames: the published pictures
// in images/ (but a JPEG that resizing off would copy onto itself, which is
// left as it is), the thumbnails in thumbnails/, with renameFiles the
// numbered names both are renamed to, and the pages: the index pages and
// the pictures' pages, named as page generation names them. publishedNames
// are the run's names of the pictures (PublishedNames), by picture.
std::string PictureTouchedByPublish(const TFileList& pictures, const std::vector<std::string>& publishedNames,
                                    const TVAProperties& properties, bool renameFiles, bool clearFolder);
