// Barcodes that the caller decoded elsewhere. The engine carries them through every change of
// geometry, keeps their area out of text finding and lists them in the report.

#pragma once

#include "engine/core/memory.h"
#include "numeric/tetragon_types.h"

namespace eqpx {

inline constexpr int kMaxBarcodes = 64;
inline constexpr int kMaxBarcodeLength = 2500;
inline constexpr int kBarcodeTypeCount = 18;

enum class BarcodeDirection : int {
  kNone = 0,
  kLeftToRight = 1,
  kRightToLeft = 2,
  kTopToBottom = 4,
  kBottomToTop = 8,
};

struct barcode_type {
  bool present = false;  // Only these are reported.
  bool parsed = false;   // Handed in through the operations string.
  String value;          // Any bytes, at most kMaxBarcodeLength.
  int type_index = 0;    // The caller's symbology, below kBarcodeTypeCount.
  BarcodeDirection direction = BarcodeDirection::kNone;
  bool corners_valid = false;  // Only these move with the page.
  tetragon_type corners{};
  double_point_type start{};  // Middle of the edge where reading starts.
  double_point_type end{};    // Middle of the opposite edge.
};

// The barcodes of one side, at most kMaxBarcodes.
using barcode_list_type = Vector<barcode_type>;

// The way that leads from `start` to `end`; none when they are under 8 pixels apart on both axes.
BarcodeDirection direction_from_points(double_point_type start, double_point_type end);

}  // namespace eqpx
