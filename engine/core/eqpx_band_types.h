// The request and result records of EQPX_GetMRZInfo and EQPX_GetCheckInfo. Plain C: the order and
// width of the fields are an interface between libraries. Callers clear a record, then set the
// requests that they want to 1. Coordinates are pixels of the caller's image.

#pragma once

#include <stdint.h>

#include "numeric/tetragon_types.h"

// How a band of characters lies in the image.
enum {
  EQPX_BAND_UNDECIDED = 0,
  EQPX_BAND_UPRIGHT = 1,
  EQPX_BAND_UPSIDE_DOWN = 2,
  EQPX_BAND_READS_AFTER_CCW_TURN = 3,
  EQPX_BAND_READS_AFTER_CW_TURN = 4
};

enum {
  EQPX_MRZ_MAX_LINES = 3,
  EQPX_MRZ_MAX_CHECKS = 5,
  EQPX_MRZ_TEXT_SIZE = 256,
  EQPX_MRZ_KIND_SIZE = 32,
  EQPX_CHECK_THRESHOLD_COUNT = 7,
  EQPX_CHECK_TEXT_SIZE = 130
};

// One line of a machine-readable zone. The three texts end in a zero byte.
typedef struct mrz_line_info_type {
  double start_x, start_y;  // Middle of the leading edge of the first character.
  double end_x, end_y;      // Middle of the trailing edge of the last character.
  int32_t band_found;       // 1 when the band of this line was built.
  tetragon_type tetragon;
  char text[EQPX_MRZ_TEXT_SIZE];           // Capitals, digits and '<'.
  char second_choice[EQPX_MRZ_TEXT_SIZE];  // The runner-up at each position.
  char confidence[EQPX_MRZ_TEXT_SIZE];     // '0' to '9', or 'F' where filled in rather than read.
} mrz_line_info_type;

typedef struct mrz_info_type {
  // Requests.
  int32_t detect_orientation;
  int32_t reserved1;
  int32_t read_characters;  // Build the band of each line.
  int32_t read_mrz;         // Straighten and read the bands; implies the two requests above.
  int32_t find_document;    // Find the document around the zone.
  int32_t suppress_background;

  // Passing a found result back searches only around its first line, with its threshold order.
  int32_t found;
  uint8_t thresholds[4];   // The first four binarisation thresholds, in the order to try next.
  int32_t last_threshold;  // The fifth, in the low byte.
  int32_t line_count;
  mrz_line_info_type lines[EQPX_MRZ_MAX_LINES];  // The document's top line first.
  int32_t check_count;
  int32_t check_results[EQPX_MRZ_MAX_CHECKS];  // 1 where the field's check digit holds.
  int32_t orientation;                         // An EQPX_BAND_ code.
  int32_t resolution;                          // Dots per inch, estimated from the band.
  tetragon_type document;
  double
      document_height;  // Inches. In, when positive: the size expected. Out: the size settled on.
  double document_width;
  int32_t mrz_found;
  int32_t document_found;
  // In: empty, "FRANCE_ID_1994", "SWITZERLAND_ID_2004", "IRELAND_DL" or "GERMANY_ID_1995".
  // Out: one of the first two names when a two-line zone was recognised as that layout.
  char document_kind[EQPX_MRZ_KIND_SIZE];
  int32_t repair_check_digits;  // Request: try to repair fields whose check digit fails.
  int32_t reserved2;
} mrz_info_type;

typedef struct check_info_type {
  // Requests.
  int32_t find_orientation;        // Decide `position` by reading the band both ways.
  int32_t search_both_directions;  // 0: look only along the longer side of the image.
  int32_t find_band_sides;
  int32_t read_text;
  int32_t find_check_sides;
  int32_t is_front;  // Also set whenever a code line is found.
  int32_t transit_validation_type;

  // Passing a found result back searches only around its end points, with its threshold order.
  int32_t found;
  double start_x, start_y;  // Left end of a horizontal code line, top end of a vertical one.
  double end_x, end_y;
  uint8_t thresholds[EQPX_CHECK_THRESHOLD_COUNT];  // Gray thresholds, reordered by success.
  int32_t position;                                // An EQPX_BAND_ code.
  int32_t band_sides_found;
  int32_t code_line_valid;  // 1 when the routing field was validated.
  int32_t dpi;              // Derived from the height of the characters.
  tetragon_type band_tetragon;
  tetragon_type check_tetragon;
  double check_height;  // Inches. In, when positive: the size known. Out: the size found.
  double check_width;
  char text[EQPX_CHECK_TEXT_SIZE];          // Ends in a zero byte.
  char alternatives[EQPX_CHECK_TEXT_SIZE];  // The runner-up at each position.
  char confidences[EQPX_CHECK_TEXT_SIZE];   // '0' to '9' at each position.
} check_info_type;
