// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& FaxCodec()
{
    static const TUnreadableCodec codec("FAX");
    return codec;
}
