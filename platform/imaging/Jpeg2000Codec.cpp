// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& Jp2Codec()
{
    static const TUnreadableCodec codec("JPEG 2000");
    return codec;
}

const TImageCodec& J2kCodec()
{
    static const TUnreadableCodec codec("JPEG 2000 code stream");
    return codec;
}
