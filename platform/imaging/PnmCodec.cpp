// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& PnmCodec()
{
    static const TUnreadableCodec codec("PNM");
    return codec;
}
