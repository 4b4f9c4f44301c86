// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& BmpCodec()
{
    static const TUnreadableCodec codec("BMP");
    return codec;
}
