// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& WmfCodec()
{
    static const TUnreadableCodec codec("WMF");
    return codec;
}

const TImageCodec& EmfCodec()
{
    static const TUnreadableCodec codec("EMF");
    return codec;
}
