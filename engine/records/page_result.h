// What page detection reports about one side, and the deskew transform that the report implies.
// Coordinates are pixels of the side's image; angles are degrees.

#pragma once

#include "engine/core/image.h"

namespace eqpx {

enum class DeskewType : int { kCropOnly = 0, kShear = 1, kInterpolated = 2 };

// A source point (x, y) lands in the straightened page at
// (x cos + y sin + shift_x, y cos - x sin + shift_y), with the cosine and sine of `angle`.
struct page_result_type {
  bool found = false;
  bool alt_angle_used = false;  // The angle of the content replaces that of the page's edges.
  double page_angle = 0;        // Of the edges.
  double alt_angle = 0;         // Of the content.
  double angle = 0;             // The one to correct.
  double shift_x = 0;
  double shift_y = 0;
  int rot_width = 0;  // Size of the straightened page.
  int rot_height = 0;
  int confidence = 0;  // Of `angle`. All confidences are percentages.
  int page_confidence = 0;
  int alt_confidence = 0;
  int crop_confidence = 0;
  PerSide<int> side_crop_confidence;
  int support = 0;    // Edge points that support the sides.
  int max_index = 0;  // Label of the winning tube; -1 for none.
  DeskewType deskew_type = DeskewType::kCropOnly;
  tetragon_type tetragon{};

  RigidMotion motion() const { return RigidMotion::from_degrees(angle, shift_x, shift_y); }
};

using deskew_params_type = page_result_type;

// Uniform bands that a scanner pads an image with.
struct scanner_bands_type {
  bool preserve_bands = false;  // They were put back into the image.
  bool found_bands = false;
  PerSide<int> width;  // Pixels. On entry to the search: above 0 to search that border.
  Rgb color;
};

// The background seen around the page. In a gray image the three channels are alike.
struct scanner_background_record {
  bool bkg_done = false;
  int bitdepth = 0;
  int num_samples = 0;
  Rgb min;
  Rgb median;
  Rgb max;
  bool is_black = false;
};

struct page_detect_result_type {
  bool result_flag = false;  // The working image was replaced by a rescaled or rectified one.

  double rect_dev_90_error = 0;  // Of the worst corner; -999999 when it could not be measured.
  bool rect_dev_attempted = false;
  bool rect_dev_detected = false;
  bool rect_dev_corrected = false;

  int image_blur_score = 0;
  int image_blur_spread = 0;
  bool image_blurry = false;
  bool image_oversaturated = false;
  bool image_undersaturated = false;
  bool illumination_correction_failed = false;  // Too few samples for it.

  scanner_bands_type bands;
  scanner_background_record background;
  Rgb page_color;
  int x_dpi = 0;  // The resolution that detection used.
  int y_dpi = 0;

  double document_larger_dim = 0;  // Inches; 0 when unknown.
  double document_smaller_dim = 0;
  double document_estimated_aspect_diff = 0;

  // As found in the input image; later changes of geometry leave these three alone.
  tetragon_sides_type sides{};
  tetragon_type tetragon_lms{};  // Of the least-squares sides.
  tetragon_type tetragon_crop{};

  tetragon_type page_corners{};
  tetragon_type use_page_corners{};  // The box that deskew cuts out.
  page_result_type page_result;
  tetragon_type tetragon_lms_current{};  // tetragon_lms in the current image.

  bool use_snippet_roi = false;
  tetragon_type roi{};       // The region of a text snippet.
  int snippet_offset_x = 0;  // Of the snippet in the full image.
  int snippet_offset_y = 0;
};

// Makes `result` an upright page at its own tetragon, found with full confidence. Returns that
// tetragon.
tetragon_type page_result_accept_tetragon(page_result_type& result);

// Carry `t` into the straightened page and rename its corners so that it stands upright. Under
// kShear the first only renames, and the second follows the two shears.
tetragon_type tetragon_rotate_by_angle(const deskew_params_type& params, const tetragon_type& t);
tetragon_type tetragon_transform_by_angle(const deskew_params_type& params, const tetragon_type& t);

// Moves the four tetragons that follow the current image.
void offset_page_detect_result(page_detect_result_type& result, double dx, double dy);

}  // namespace eqpx
