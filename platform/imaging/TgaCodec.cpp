// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& TgaCodec()
{
    static const TUnreadableCodec codec("TGA");
    return codec;
}
