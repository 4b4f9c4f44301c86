// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& JpegCodec()
{
    static const TUnreadableCodec codec("JPEG");
    return codec;
}
