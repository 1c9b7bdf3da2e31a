// The one place where libjpeg's and libpng's way of failing, a longjmp, meets C++.
#pragma once

#include <csetjmp>

namespace eqpx {

// Runs library calls whose error handler jumps to `recovery`; false if it did. The jump skips the
// frames of `calls` without unwinding them, so nothing in there may have a destructor: whatever
// owns a resource belongs to the caller.
template <class Calls>
[[nodiscard, gnu::noinline]] bool survives(std::jmp_buf& recovery, Calls calls) {
  if (setjmp(recovery) != 0) return false;
  calls();
  return true;
}

}  // namespace eqpx
