// Placeholder until the IPTC list is implemented.
#include "IPTCList.h"
