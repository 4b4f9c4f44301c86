// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& AviCodec()
{
    static const TUnreadableCodec codec("AVI");
    return codec;
}
