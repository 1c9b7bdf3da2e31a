// EXIF metadata as the engine carries it: a text with one "Label: value\n" line for each item.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/memory.h"

namespace eqpx {

inline constexpr std::string_view kMetadataVersionLabel = "Metadata Version 1.0:";

// With this label anywhere in a text, a value may have any number of elements.
inline constexpr std::string_view kUncheckedLabel = "Do Not Check: ";

inline constexpr std::string_view kOrientationLabel = "Orientation: ";

// Collects the lines of one file. Capacities count a terminating zero.
class MetadataText {
 public:
  // However small the host's buffer, enough is collected to find the orientation.
  explicit MetadataText(int capacity);

  bool has_room(size_t length) const { return lines_.size() + length < working_capacity_; }
  bool contains(std::string_view label) const { return lines_.find(label) != String::npos; }
  void add_line(std::string_view label, std::string_view value);

  // Removes the orientation's line and returns its value, or 0.
  int take_orientation();

  // The leading lines that fit the capacity, then the version line and the unchecked line, so that
  // whatever was read can be written again. Empty if the file had no metadata.
  String finished() const;

 private:
  size_t capacity_;
  size_t working_capacity_;
  bool found_any_ = false;
  String lines_;
};

// The operations-string tokens for the camera that a metadata text names. The text comes from a
// file, so nothing that could pass for another token is let through.
String camera_tokens(std::string_view metadata);

}  // namespace eqpx
