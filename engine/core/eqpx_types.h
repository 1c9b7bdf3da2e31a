// The statuses and plain C records that the public API shares with the engine's layers.
#pragma once

#include "numeric/tetragon_types.h"

#define EQPX_EXPORT __attribute__((visibility("default")))

// Every status as X(name, value). Hosts can expand the list to show a status by name.
#define EQPX_STATUSES(X)                                                                     \
  X(EQPX_IP_SUCCESS, 0)                                                                      \
  X(EQPX_IP_MEMORY_ALLOC_ERROR, -1)                                                          \
  X(VEQPX_IP_FILE_OPEN_ERROR, -2) /* Also: no front image. */                                \
  X(VEQPX_IP_BAD_DPI_ERROR, -3)                                                              \
  X(VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR, -4) /* Under 24 x 24, or sides that differ too much. */ \
  X(VEQPX_IP_BAD_LINEWIDTH_ERROR, -5)    /* Also: most codec failures. */                    \
  X(VEQPX_IP_BAD_CHANNEL_ERROR, -6)                                                          \
  X(VEQPX_METADATA_OVERFLOW, -7) /* A text did not fit its buffer. */                        \
  X(VEQPX_IP_FILE_READ_ERROR, -8)                                                            \
  X(VEQPX_IP_IMAGE_PARAM_ERROR, -9) /* A bad argument or setting. */                         \
  X(VEQPX_IP_IMAGE_PROCESSING_ERROR, -10)                                                    \
  X(VEQPX_IP_IMAGE_WRITE_ERROR, -11)                                                         \
  X(VEQPX_UNKNOWN_FILETYPE, -12) /* Also: not supported on this platform. */                 \
  X(VEQPX_IMAGE_DOES_NOT_EXIST, -13)                                                         \
  X(VEQPX_BAD_FILE_FORMAT_INTERNALS, -14)                                                    \
  X(VEQPX_BAD_FILE_TO_APPEND_TO, -15)                                                        \
  X(VEQPX_CANNOT_APPEND_TO_FILETYPE, -16) /* Also: a settings bag outside 0 to 4. */         \
  X(VEQPX_BAD_PDF, -17)                                                                      \
  X(VEQPX_ENCRYPTED_APPEND_ERROR, -18)                                                       \
  X(VEQPX_PDF_TOO_LARGE_TO_APPEND, -19)                                                      \
  X(VEQPX_BAD_SPEED_ACCURACY_ERROR, -20)                                                     \
  X(VEQPX_READING_USER_NETWORK_ERROR, -21)                                                   \
  X(VEQPX_FILE_METADATA_ERROR, -22)                                                          \
  X(VEQPX_BAD_HANDLE, -23)                                                                   \
  X(VEQPX_IP_BAD_EXTERNAL_PAGE, -88)                                                         \
  X(VEQPX_IP_MMX_PROCESSING_ERROR, -99)                                                      \
  X(VEQPX_BAD_HISTOGRAM, -101)                                                               \
  X(VEQPX_BAD_POINTER, -102)                                                                 \
  X(VEQPX_BAD_PAPER_SIZE, -103)                                                              \
  X(VEQPX_BARCODE_DRIVER_FAIL, -104)                                                         \
  X(VEQPX_NO_INTERSECTION, -110) /* Two page sides do not meet. */                           \
  X(VEQPX_PRE_CROP_ALLOC_ERROR, -504)                                                        \
  X(VEQPX_NOT_INITIALIZED, -1000)                                                            \
  X(VEQPX_LOCK_CREATION_ERROR, -1002)                                                        \
  X(VEQPX_FILE_IO_ACCESS_BUSY, -1003)                                                        \
  X(VEQPX_PROCESS_PAGE_BUSY, -1004)                                                          \
  X(VEQPX_USER_ABORT, -1005)                                                                 \
  X(VEQPX_METADATA_FORMAT_ERROR, -1006)                                                      \
  X(VEQPX_OPERATIONS_STRING_ERROR, -1007)                                                    \
  X(VEQPX_ABORT_IF_PAGE_REJECT, -1008)                                                       \
  X(VEQPX_INI_FORMAT_ERROR, -1010)                                                           \
  X(VEQPX_XML_FORMAT_ERROR, -1011)                                                           \
  X(VEQPX_JSON_FORMAT_ERROR, -1012)                                                          \
  X(VEQPX_DOC_DESCRIPTION_ERROR, -1013)                                                      \
  X(VEQPX_EXTRACTED_FIELDS_ERROR, -1014)                                                     \
  X(VEQPX_MEMORY_SYSTEM_ERROR, -1015)

#define EQPX_STATUS_ENUMERATOR(name, value) name = (value),
enum { EQPX_STATUSES(EQPX_STATUS_ENUMERATOR) };
#undef EQPX_STATUS_ENUMERATOR

// An image. The record is empty when its three pointers are null. Copying it shares the pixels, and
// exactly one copy may be released.
//
// 1-bit rows hold the leftmost pixel in the most significant bit, and a set bit is white. Colour
// pixels are blue, green, red and, with four channels, a fourth byte.
typedef struct eqpx_image_type {
  unsigned char* pixels;          // The block that holds all rows, or null.
  unsigned char** separate_rows;  // The rows, if each had to be allocated alone; else null.
  unsigned char** rows;           // Every pixel is reached through these `height` pointers.
  int separate_row_count;
  int height;
  int width;
  int stride;    // Bytes per row, a multiple of 4.
  int channels;  // 1, 3 or 4.
  int bits;      // 1, 8 or 24; 24 also with four channels.
  int x_dpi;
  int y_dpi;
} eqpx_image_type;

// With a pool, the engine allocates from that block, which stays the caller's and must last until
// the process ends. With a null address it uses the heap.
typedef struct eqpx_init_type {
  int pool_size;  // Bytes.
  void* pool_address;
} eqpx_init_type;

// Told the percentage done, on the thread of the processing call.
typedef void (*eqpx_progress_callback)(int percent, void* data);
