// A door is a place where bytes from outside enter a library. Whatever they are, it may refuse
// them, but must not crash, hang, leak or run out of memory.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test_support {

using Inputs = std::vector<std::string>;

struct Door {
  std::string name;
  std::function<bool(const std::string& bytes)> enter;  // Whether the bytes were accepted.
  std::function<Inputs()> seeds;                        // Sound inputs to start from.
};

// Of the library that the program is linked with.
std::vector<Door> all_doors();

}  // namespace test_support
