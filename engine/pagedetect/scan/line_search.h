// Searches single rows and columns from both ends for the first page pixel, and keeps the results.
#pragma once

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/scan/side_walk.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// What earlier passes have learnt about where the page is.
struct InnerRegion {
  PerSide<double> sides;     // Positions of the best rectangle so far.
  tetragon_type scan_limit;  // Once those enclose something, a walk gives up on reaching this.
};

class LineSearch {
 public:
  // `settings`, whose offsets are pixels and not negative, and `streaks`, one flag for each column,
  // must outlive the search.
  LineSearch(ImageView image, const page_detect_settings_type& settings,
             const PerSide<BackgroundModel>& models, std::span<const int> streaks);

  // The rows to search, which are also the ends from which columns are crossed.
  Interval rows() const { return rows_; }

  // Restarts the rhythm in which the local search learns the background anew.
  void begin_sweep() { last_relearnt_line_ = 0; }

  // False for a line that was searched before or lies too near a border.
  bool find_lr_edges_in_row(int row, const InnerRegion& inner);
  bool find_tb_edges_in_column(int column, const InnerRegion& inner);

  // For each row or column: the edge's position, kLineNotSearched or kLineWithoutEdge.
  std::span<int> edges(Side side) { return edges_[side]; }

 private:
  bool claim(Axis axis, int line);
  WalkRules rules_for(Axis axis) const;
  bool relearn_is_due(Axis axis, int line);
  WalkResult walk(Side side, int line, const WalkRange& range, const WalkRules& rules,
                  bool relearn);
  void mark_background(int row, Interval columns);

  ImageView image_;
  const page_detect_settings_type& settings_;
  PerSide<BackgroundModel> models_;
  std::span<const int> streaks_;
  Interval rows_;
  PerSide<Vector<int>> edges_;
  Image known_background_;  // What the rows have crossed; unused by the local search.
  int last_relearnt_line_ = 0;
};

}  // namespace eqpx::pagedetect
