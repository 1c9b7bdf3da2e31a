// Sweeps an image by rows and by columns for the points that may lie on the page's sides.
#pragma once

#include "engine/pagedetect/scan/line_search.h"

namespace eqpx::pagedetect {

// Each sweep replaces two point lists of `edges`, at the step that `edges` holds, and searches only
// the lines that earlier sweeps left out.
class SideSweeps {
 public:
  // `settings`, whose offsets are pixels and not negative, and `edges` must outlive the sweeps.
  SideSweeps(ImageView image, const page_detect_settings_type& settings,
             const PerSide<BackgroundModel>& models, edges_struct& edges)
      : image_(image),
        settings_(settings),
        edges_(edges),
        lines_(image, settings, models, edges.streak_flags) {}

  // Also settles which columns the other sweep covers, so it comes first.
  void find_lr_side_candidates(const InnerRegion& inner);
  void find_tb_side_candidates(const InnerRegion& inner);

 private:
  // From the least near edge to the greatest far one; empty unless both were seen.
  std::optional<Interval> sweep(Axis axis, Interval lines, int step, const InnerRegion& inner);
  bool is_masked(Side side, Point candidate) const;
  bool is_near_strong_flank(Side side, Point candidate) const;
  void collect_points(Axis axis, Interval lines, int step);

  ImageView image_;
  const page_detect_settings_type& settings_;
  edges_struct& edges_;
  LineSearch lines_;
};

}  // namespace eqpx::pagedetect
