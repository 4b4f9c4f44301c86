// Video for Windows files are offered by the open dialog's filter but hold
// no still picture this program can read; loading one raises an error that
// names the format.
#include "ImageCodec.h"

const TImageCodec& AviCodec()
{
    static const TUnreadableCodec codec("AVI");
    return codec;
}
