// Trains the shared filters and the classifiers. Each run keeps to one thread and follows from the
// network's name alone. `effort` scales the number of examples.
#pragma once

#include "tools/train/courses/course.h"
#include "tools/train/learn/blob_writer.h"

namespace train {

// The filters are learnt together with throw-away classifiers for these courses.
Blob train_filters(const std::vector<const Course*>& courses, const FontLibrary& fonts,
                   double effort);

Blob train_classifier(const Course& course, const eqpx::char_network_type& filters,
                      const FontLibrary& fonts, double effort);

}  // namespace train
