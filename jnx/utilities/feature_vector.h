// The sparse vector of floats in which classifiers keep their features.
#pragma once

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <cstddef>
#include <memory>
#include <utility>

#include "jnx/utilities/xml.h"

namespace tavex::jnx::utilities {

// std::allocator with the members that uBLAS still calls and C++20 has dropped.
template <class Entry>
struct FeatureAllocator : std::allocator<Entry> {
  void construct(Entry* place, const Entry& value) { std::construct_at(place, value); }
  void destroy(Entry* place) { std::destroy_at(place); }
};

}  // namespace tavex::jnx::utilities
