// The ten networks of the library: the image engine's own trained blobs, which the assembler
// includes as they are, under the names the library exports.

#include "vel/xqpx/detail/network/neural_network.h"

#define XQPX_BLOB(symbol, file)              \
  asm(".pushsection .rodata\n"               \
      ".globl " #symbol                      \
      "\n"                                   \
      ".type " #symbol                       \
      ", @object\n"                          \
      ".balign 4\n" #symbol                  \
      ":\n"                                  \
      ".incbin \"" XQPX_BLOB_FOLDER "/" file \
      ".bin\"\n"                             \
      ".size " #symbol ", . - " #symbol      \
      "\n"                                   \
      ".popsection\n");

XQPX_BLOB(preprocess_net, "features")
XQPX_BLOB(ocrb_mrz_net, "mrz")
XQPX_BLOB(ocrb_not_ocrb_net, "ocrb_detector")
XQPX_BLOB(chevron_not_chevron_net, "chevron_detector")
XQPX_BLOB(latin_net, "direction_latin")
XQPX_BLOB(cyrillic_latin_net, "direction_cyrillic")
XQPX_BLOB(greek_latin_net, "direction_greek")
XQPX_BLOB(arabic_latin_net, "direction_arabic")
XQPX_BLOB(korean_latin_net, "direction_korean")
XQPX_BLOB(chinese_japanese_latin_net, "direction_chinese_japanese")
