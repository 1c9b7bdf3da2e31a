// The names under which the model formats store kernel types.
#pragma once

#include <string_view>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

inline constexpr std::string_view kKernelNames[] = {"unknown", "linear",  "polynomial",
                                                    "rbf",     "sigmoid", "genPolynomial"};

inline std::string_view kernelName(KernelType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(kKernelNames) ? kKernelNames[index] : kKernelNames[UNKNOWN];
}

// Compared with case; an unknown name is UNKNOWN.
inline KernelType kernelOfName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKernelNames); ++i) {
    if (kKernelNames[i] == name) return static_cast<KernelType>(i);
  }
  return UNKNOWN;
}

}  // namespace tavex::vel::classification::svm
