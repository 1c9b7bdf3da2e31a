// libFuzzer's entry for the door that FUZZ_DOOR names. Without one the program lists its doors.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tests/fuzz/door.h"

namespace {

// Holds the door that LLVMFuzzerInitialize picks by name and LLVMFuzzerTestOneInput then enters
// with each input.
test_support::Door chosen;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("FUZZ_DOOR");
  for (const test_support::Door& door : test_support::all_doors()) {
    if (!name) std::cout << door.name << '\n';
    if (name && door.name == name) chosen = door;
  }
  // A default Door has no function, so this catches both a plain listing, which succeeds, and an
  // unknown name, which fails.
  if (!chosen.enter) std::exit(name ? EXIT_FAILURE : EXIT_SUCCESS);

  if (const char* corpus = std::getenv("FUZZ_CORPUS")) {
    for (int i = 0; const std::string& seed : chosen.seeds()) {
      std::ofstream(corpus + ("/seed-" + std::to_string(i++)), std::ios::binary) << seed;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // The answer is ignored, since refusing an input is allowed.
  chosen.enter(std::string(bytes, bytes + size));
  return 0;
}
