// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& PcxCodec()
{
    static const TUnreadableCodec codec("PCX");
    return codec;
}
