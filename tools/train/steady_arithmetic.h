// Makes floating point in the trainer round the same way on every x86-64 machine, so that a
// retrain rewrites the committed blobs byte for byte.
#pragma once

namespace train {

// The C library picks an FMA build of exp, pow, sin and the like where the processor has it, and
// those round some results differently: the trainer restarts itself with them masked. OpenCV's
// processor-specific kernels are switched off, and Eigen's products are blocked by fixed cache
// sizes rather than the machine's. Square roots are taken with exact_sqrt, never from the
// processor's estimates. Call first in main(); throws if the restart fails.
void steady_arithmetic(char** argv);

}  // namespace train
