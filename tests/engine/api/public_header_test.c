// Fails to build if the public header stops being plain C.
#include "engine/api/eqpx.h"

_Static_assert(sizeof(mpc_corners) == 8 * sizeof(int), "a line is eight ints");
