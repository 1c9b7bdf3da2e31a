// Measures a quantised network, through the engine, on faces and wear that it has never seen.
#pragma once

#include <string>

#include "tools/train/courses/course.h"

namespace train {

// The network's row of the table in blobs/README.md. Slot 1 of `networks` is the classifier.
std::string measure_accuracy(const Course& course, eqpx::NetworkRegistry networks,
                             const FontLibrary& held_out);

// `page` with `row` in place of the row that starts alike, or at its end.
std::string with_row(std::string page, const std::string& row);

}  // namespace train
