#include "engine/text/network/built_in_blobs.h"

#include <cstring>

// The assembler includes the files, which costs no compile time. The build names their folder and
// lists them. An entry is a NUL-terminated name, a 32-bit size and the bytes; an empty name ends
// the list.
asm(R"(
  .pushsection .rodata
  .globl char_network_blobs
  .hidden char_network_blobs
char_network_blobs:
  .irp name, )" EQPX_BLOB_NAMES R"(
  .ifnb \name
  .asciz "\name"
  .4byte 3f - 2f
2:
  .incbin ")" EQPX_BLOB_FOLDER R"(/\name\().bin"
3:
  .endif
  .endr
  .byte 0
  .popsection
)");

extern "C" __attribute__((visibility("hidden"))) const char char_network_blobs[];

namespace eqpx {

std::span<const uint8_t> built_in_blob(std::string_view name) {
  for (const char* entry = char_network_blobs; *entry != '\0';) {
    const std::string_view entry_name = entry;
    const char* size_field = entry + entry_name.size() + 1;
    uint32_t size = 0;
    std::memcpy(&size, size_field, sizeof size);
    const char* bytes = size_field + sizeof size;
    if (entry_name == name) return {reinterpret_cast<const uint8_t*>(bytes), size};
    entry = bytes + size;
  }
  return {};
}

}  // namespace eqpx
