// The guard around every exported call, and the engine's process-wide flags.
#pragma once

#include <atomic>
#include <new>
#include <stdexcept>

#include "engine/core/status.h"

namespace eqpx {

bool engine_is_started();

// Runs the body of an exported call, which returns a Status or an int. No exception gets past.
template <class Body>
int guarded(Body&& body) noexcept {
  try {
    return static_cast<int>(body());
  } catch (const std::bad_alloc&) {
    return code_of(return_error(Status::kMemoryAlloc));
  } catch (const std::length_error&) {
    return code_of(return_error(Status::kMemoryAlloc));
  } catch (...) {
    return code_of(return_error(Status::kImageProcessing));
  }
}

// The same for the calls that need EQPX_Init.
template <class Body>
int guarded_when_started(Body&& body) noexcept {
  return engine_is_started() ? guarded(body) : code_of(Status::kNotInitialized);
}

// kBadPointer unless every pointer that a call needs is there. Each export names its own before it
// reads any of them: EQPX_TRY(required(out, text)).
template <class... Pointers>
constexpr Status required(const Pointers*... pointers) {
  return (... && (pointers != nullptr)) ? Status::kOk : Status::kBadPointer;
}

enum class Activity { kFileAccess, kProcessing };

// Claims an activity for one call. A second caller does not wait: its claim fails.
class BusyClaim {
 public:
  explicit BusyClaim(Activity activity);
  ~BusyClaim();
  BusyClaim(const BusyClaim&) = delete;
  BusyClaim& operator=(const BusyClaim&) = delete;

  // kOk, or the activity's busy status.
  Status status() const;

 private:
  Activity activity_;
  bool held_;
};

}  // namespace eqpx
