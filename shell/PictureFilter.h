#pragma once
// The filter of the picture open dialogs: an entry for every picture
// format the imaging layer reads first, then one entry per format, in the
// imaging library's order. Formats it cannot read (metafiles, video) are
// left out, so the dialog offers nothing that would fail to load.

#include <QString>

// In the file dialog's form: entries separated by ";;", each a display
// text followed by its masks in parentheses.
QString PictureOpenFilter();
