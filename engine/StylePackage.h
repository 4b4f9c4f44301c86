#pragma once
// A gallery style is one cabinet in the program folder's "styles/": five
// page templates and the files the pages use under "files/". Publishing
// unpacks it into the temporary album folder and points the page producers
// at its templates.

#include <string>

#include "PageProducer.h"

// The producers of the gallery pages, one per template.
struct TPageProducers {
    TPageProducer ppIndex;      // "_index.tpl": pass 1 of an index page
    TPageProducer ppSmalImage;  // "_smalimage.tpl": one thumbnail cell
    TPageProducer ppNav;        // "_navigation.tpl": index navigation, pass 2
    TPageProducer ppImage;      // "_image.tpl": pass 1 of a picture page
    TPageProducer ppImgNav;     // "_imagenav.tpl": picture navigation, pass 2
};

// Unpacks the style's cabinet, ProgramFolder + "styles/" + styleName +
// ".cab" with ".cab" in any letter case (StyleFilePath), and the
// continuation cabinets of its set into the temporary album folder +
// "style/" and returns that folder, ending in "/". Raises ESTCabinet.
std::string ExtractStyle(const std::string& styleName);

// Points the producers at the style's templates and copies the style's
// "files/" into the album folder without overwriting anything there.
void AssignTemplates(const std::string& styleFolder, const std::string& albumFolder, TPageProducers& producers);
