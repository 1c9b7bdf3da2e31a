// Gathers the boxes of likely characters over several thresholds, and picks those on a line.
#pragma once

#include <optional>

#include "engine/codeline/band/band_frame.h"
#include "engine/text/network/font_detector.h"

namespace eqpx::codeline {

// Gives an image whose stated resolution is missing or implausible the one at which it just holds a
// document of the given sides.
void settle_resolution(ImageView& image, int long_side_tenths_inch, int short_side_tenths_inch);

// The surroundings of a line that an earlier call found between two points; none if they coincide.
std::optional<linear_tetragon_sides_type> corridor_around(double_point_type start,
                                                          double_point_type end, ImageView image);

class CandidateFinder {
 public:
  // `fonts` names the detectors and their capacity for one pass; each list keeps at most
  // `kept_passes` times that many boxes over all passes. The image must outlive the finder.
  CandidateFinder(ImageView image, const FontSearch& fonts,
                  const std::optional<linear_tetragon_sides_type>& corridor, int kept_passes);

  // Adds the characters seen at this threshold, in places where none was found before.
  Status search_at(uint8_t threshold);

  // What each detector has found. No two boxes of a list meet.
  const Vector<band_box_type>& first() const { return first_; }
  const Vector<band_box_type>& second() const { return second_; }

  // The image as searched: a 1-bit one is a copy that has lost its specks.
  ImageView image() const { return image_; }

 private:
  bool touches_corridor_edge(const Rect& box) const;
  void keep_new(std::span<const FontMatch> matches, uint8_t threshold, const FontTest& font,
                Vector<band_box_type>& kept) const;

  Image bitonal_copy_;
  ImageView image_;
  FontVerdicts verdicts_;
  FontSearch fonts_;
  int kept_passes_;
  std::optional<linear_tetragon_sides_type> corridor_;
  Vector<int> row_starts_;
  Vector<int> row_ends_;
  Image levels_;  // Of a colour image within the rows' spans, thresholded on each pass.
  Vector<band_box_type> first_;
  Vector<band_box_type> second_;
};

struct LineSelection {
  Vector<band_box_type> chars;      // Within a fifth of the median size; none if there are too few.
  Vector<band_box_type> odd_sized;  // The others within two fifths of it.

  int count() const { return count_of(chars); }
};

// Picks the boxes whose centres are less than `max_distance` from the line.
LineSelection select_band_char_boxes(BandBoxes boxes, const BandLine& line, double max_distance,
                                     int min_count);

// 0 for no boxes.
double mean_size(BandBoxes boxes);

}  // namespace eqpx::codeline
