// Placeholder until this format is implemented.
#include "ImageCodec.h"

const TImageCodec& IcoCodec()
{
    static const TUnreadableCodec codec("ICO");
    return codec;
}

const TImageCodec& CurCodec()
{
    static const TUnreadableCodec codec("CUR");
    return codec;
}
