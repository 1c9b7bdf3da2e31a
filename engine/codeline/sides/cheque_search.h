// Searches a reduced image for the lines that may be a cheque's sides, in corridors around its code
// line. All lines are in the coordinates of the full image.
#pragma once

#include "engine/codeline/cheque/code_line_band.h"
#include "engine/codeline/sides/side_lines.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::sidesearch {

class ChequeSearch {
 public:
  // Without a code line the cheque is taken to lie level, with an imaginary one low in the image.
  ChequeSearch(ImageView image, const check_settings_typeQPX& settings,
               const code_line_band_type& band, const check_info_type& info);

  Status search_all_sides();

  // Searches again for the top or bottom side, close to `line` and between two of its `corners`.
  Status refine(Side side, const tetragon_type& corners, Line& line) const;

  int reduction() const { return reduction_; }
  ImageView mask(Side side) const { return masks_[side]; }

  // The strong lines of each side, or the image's border for a side without any.
  const PerSide<Vector<Line>>& candidates() const { return candidates_; }

  // The innermost strong line of each side.
  const Outline& first_lines() const { return first_lines_; }

 private:
  struct CodeLine {
    Line centre{};
    double char_height = 0;
    Line left_end{};   // The left side is sought beyond this line,
    Line right_end{};  // and the right side beyond this one.
  };

  Outline corridor_of(Side side) const;
  CorridorRows rows_in(const Outline& bounds) const;
  double angle_tolerance(Side side) const;
  BoundarySearch search_for(Side side, double slope, double tolerance) const;
  Image mark_edges(Side side, Outline bounds) const;
  Line cross_line(Side side) const;
  Line unseen_side(Side side, const Outline& bounds) const;
  Status search_side(Side side);

  ImageView image_;
  const check_settings_typeQPX& settings_;
  bool has_code_line_;
  bool is_front_;
  CodeLine code_line_;
  int reduction_;

  Image reduced_;
  PerSide<Image> masks_;
  PerSide<Vector<Line>> candidates_;
  Outline first_lines_{};
};

}  // namespace eqpx::sidesearch
