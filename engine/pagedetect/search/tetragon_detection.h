// Fits the four sides of a photographed page one by one, and makes up those that were not seen.
#pragma once

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/search/search_plan.h"
#include "engine/pagedetect/sides/side_completion.h"
#include "engine/pagedetect/sides/side_fits.h"

namespace eqpx::pagedetect {

// One flag for the sweep of the rows and one for that of the columns.
struct Sweeps {
  bool rows = false;
  bool columns = false;

  bool any() const { return rows || columns; }
};

// What one pass makes of the edge points.
struct DetectedTetragon {
  bool stands = false;  // It is complete and could be a page; otherwise the next two mean nothing.
  tetragon_type corners{};
  tetragon_sides_type sides{};
  tube_thr_type tubes;
};

class TetragonDetector {
 public:
  // `plan` and `edges` must outlive the detector.
  TetragonDetector(ImageView image, const SearchPlan& plan, edges_struct& edges);

  // Fits anew the sides that were `swept`, and sets `edges.fitted`. A side is made up, and given
  // points, only once its sweep cannot get any finer; kPageRejected if the settings forbid that.
  Status detect(Sweeps swept, DetectedTetragon& found);

  // The sweeps that miss a side and can get finer.
  Sweeps sweeps_to_refine() const;

 private:
  SidePoints points_of(Side side) const;
  bool can_refine(Side side) const;
  void fit_sides(Sweeps swept);
  Status find_straight_corners();
  Status vet_sides();
  void reject_sides_that_cut_neighbours();
  void reject_sides_too_close();
  Status fit_parabolas();
  Status make_up_sides(bool& completed);
  void lay_points_on_made_up_sides();
  bool has_plausible_shape() const;

  ImageView image_;
  const SearchPlan& plan_;
  const page_detect_settings_type& settings_;
  edges_struct& edges_;
  PerSide<double> default_position_;  // Where a missing side is assumed to be.
  PerSide<bool> has_line_;            // Of `edges.fits`, before the sides were vetted.

  // Of the current pass.
  tube_thr_type tubes_;
  SideSets sides_;
  tetragon_type corners_{};
};

}  // namespace eqpx::pagedetect
