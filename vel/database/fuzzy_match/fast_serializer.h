// Writes and reads the binary form (".fdf") of a dictionary, which loads without being rebuilt.
//
// The file is a sequence of little-endian 32-bit words:
//   header    node count, edge count, set count, depth
//   per node  number, final, near set, far set, edge count; then per edge: label, target
//   per set   the eight words of a Future
// Nodes come in breadth-first order from the root.
#pragma once

#include <iosfwd>
#include <string>

#include "vel/database/fuzzy_match/fast.h"

namespace tavex::vel::database::fuzzy_match {

// Every failure is a std::runtime_error.
class FastSerializer {
 public:
  // `fast` must be finished.
  static void serialize(const std::string& path, const Fast& fast);
  static void serialize(std::ostream& out, const Fast& fast);

  // Accepts only a file on which every look-up is safe; otherwise `fast` stays as it was.
  static void deserialize(const std::string& path, Fast& fast);
  static void deserialize(std::istream& in, Fast& fast);
};

}  // namespace tavex::vel::database::fuzzy_match
