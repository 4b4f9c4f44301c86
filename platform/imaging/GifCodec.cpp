// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& GifCodec()
{
    static const TUnreadableCodec codec("GIF");
    return codec;
}
