// Windows metafiles. Neither kind is read: no library here renders EMF, and
// libwmf's rasteriser leaves every part of the page that the metafile does
// not paint black, with no way to give the page its white, so a WMF would
// load as a drawing on black. Both raise an error that names the format.
#include "ImageCodec.h"

const TImageCodec& WmfCodec()
{
    static const TUnreadableCodec codec("WMF");
    return codec;
}

const TImageCodec& EmfCodec()
{
    static const TUnreadableCodec codec("EMF");
    return codec;
}
