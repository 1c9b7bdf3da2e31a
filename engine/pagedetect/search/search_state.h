// What the passes of the page search work on and leave to its finishing.
#pragma once

#include "engine/pagedetect/edges/tube_choice.h"
#include "engine/pagedetect/search/tetragon_detection.h"

namespace eqpx::pagedetect {

struct SearchState {
  ImageView image;
  const SearchPlan& plan;
  const BackgroundModel& background;
  PageOutline& outline;
  page_detect_result_type& result;

  TubeChoice rectangle{};       // The best so far.
  DetectedTetragon tetragon{};  // Of the last pass; only with rectangularisation detection.
  TargetRequest target{};
  Status status = Status::kOk;  // A failure that a later pass may still make good.

  // The copy holds the points in the photograph's frame, as they were before the tubes saw them.
  void save_points() { copy_points(outline.edges, outline.edges_copy); }
  void restore_points() { copy_points(outline.edges_copy, outline.edges); }

  // Sets the target rectangle for a page with these corners; kImageProcessing if it is degenerate.
  Status aim_at_rectangle(const tetragon_type& page) {
    const std::optional<double_point_type> crossing = intersection(page);
    if (!crossing) return Status::kImageProcessing;
    determine_rectangularized_tetragon(target, page, centre_of(page), *crossing, outline.rect);
    return Status::kOk;
  }

  // From the page as last reported to the target rectangle.
  RectangularizationMap map_to_target() const {
    return {.curved = plan.settings.rectangularize_curvature,
            .projective = plan.settings.rectangularize_projective,
            .sides = result.sides,
            .page = outline.lms.tetragon,
            .target = outline.rect.target_tetragon};
  }

 private:
  static void copy_points(const edges_struct& from, edges_struct& to) {
    to.points = from.points;
    to.extra_edges = from.extra_edges;
  }
};

// Turns the points and the rectangle of the last pass into the crop box, the side equations and
// the page's tetragons, reports progress, and moves `contents` with a rectangularised page.
Status finish_search(SearchState& search, PageContents contents);

}  // namespace eqpx::pagedetect
