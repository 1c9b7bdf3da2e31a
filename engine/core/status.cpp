/*
 * Returns the status unchanged; EQPX_TRY calls it for failures, not for kOk.
 */
#include "engine/core/status.h"

namespace eqpx {

Status return_error(Status status) { return status; }

}  // namespace eqpx
