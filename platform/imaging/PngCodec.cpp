// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& PngCodec()
{
    static const TUnreadableCodec codec("PNG");
    return codec;
}
