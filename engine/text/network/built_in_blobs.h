// The trained data in blobs/, which is compiled into the library.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace eqpx {

// The bytes of blobs/<name>.bin; none if there is no such file.
std::span<const uint8_t> built_in_blob(std::string_view name);

}  // namespace eqpx
