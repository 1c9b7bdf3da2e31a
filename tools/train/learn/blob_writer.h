// Quantises trained weights into the blobs that the engine loads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/train/learn/classifier.h"

namespace train {

using Blob = std::vector<uint8_t>;

// Each layer gets as many fractional bits as cannot overflow. Throws if even the fewest would.
Blob write_classifier_blob(std::vector<Layer> layers, std::string_view alphabet);

// `filters` has a row of taps per filter, each between -1 and 1.
Blob write_feature_blob(const Matrix& filters);

}  // namespace train
