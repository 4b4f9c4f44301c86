// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& TiffCodec()
{
    static const TUnreadableCodec codec("TIFF");
    return codec;
}
