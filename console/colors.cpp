// Start values of the colour parameters, derived from the console's own.
#include "console/console.h"
#include "params/params.h"

void ConsoleInitColors() {
    int32_t a = ConsoleStartAttribute();
    param_store(P_COLOR, a);
    param_store(P_ROSCOLOR, (a & 0x70) == 0x60 ? a : ((a & 0xF8) | 6));
    param_store(P_STATUSCOLOR, (a & 0x70) == 0x20 ? a : ((a & 0xF8) | 2));
    param_store(P_SYSTEMCOLOR, a);
}
