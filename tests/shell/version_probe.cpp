// A program file that carries a given version record and does nothing
// else: the version tests copy and rename it.
#include "VersionRecord.h"

VA_DEFINE_VERSION_RECORD(VA_PROBE_MAJOR, VA_PROBE_MINOR, VA_PROBE_THIRD, VA_PROBE_BUILD);

int main()
{
    return 0;
}
