/*
 * Makes the outlines of a sheet's front and back consistent by carrying points, corners and angles
 * through a mirror. Reconciler first decides whether one face must simply take the other's
 * outline. If not, it brings the angles together and then, if these agree and the images are
 * equally wide, compares the crop boxes side by side. Sides that are too far apart are marked in
 * the `borrow` flags of both faces' edges, and both crop boxes are then fitted again with the
 * other face's points at hand. Results go straight into the two DetectedSide objects.
 */
#include "engine/pagedetect/frame/duplex.h"

#include <cmath>
#include <utility>

#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/crop_confidence.h"
#include "engine/pagedetect/edges/fixed_angle_fit.h"
#include "engine/pagedetect/frame/pixel_settings.h"
#include "numeric/distance.h"

namespace eqpx::pagedetect {
namespace {

// Carries things from one side's image into the other's.
struct Mirror {
  int width = 0;
  int dx = 0;
  int dy = 0;

  // The two faces' mirrors undo each other, since they share width and dx and have opposite dy.
  // With width 1000 and dx 10, x = 100 goes to 890, and 890 goes back to 100.
  double_point_type operator()(double_point_type p) const { return {width - (p.x + dx), p.y + dy}; }

  // Left and right corners trade places, so that the mirrored tetragon still has its left corners
  // on the left.
  tetragon_type of(const tetragon_type& t) const {
    return map_corners({t.top_right, t.top_left, t.bottom_right, t.bottom_left}, *this);
  }

  Vector<edge_point> of(Vector<edge_point> points) const {
    for (edge_point& point : points) {
      const double_point_type moved = (*this)({point.x, point.y});
      point = {moved.x, moved.y, point.label};
    }
    return points;
  }
};

// One side of the sheet.
struct Face {
  // Holds references into the DetectedSide, which must outlive the face; what is written here is
  // the caller's result.
  Face(DetectedSide& detected, Mirror mirror)
      : side(detected),
        image(detected.request.image),
        page(detected.request.result.page_result),
        edges(detected.outline.edges),
        fit(detected.outline.fit),
        to_other(mirror) {}

  DetectedSide& side;
  const Image& image;
  page_result_type& page;
  edges_struct& edges;
  page_tetragons_type& fit;
  Mirror to_other;
};

PerSide<int> mirrored_confidences(PerSide<int> confidences) {
  std::swap(confidences.left, confidences.right);
  return confidences;
}

void mirror_edges(const Mirror& mirror, const edges_struct& source, edges_struct& destination) {
  destination.column_step = source.column_step;
  destination.row_step = source.row_step;
  destination.support_label = source.support_label;
  // The source's left points become the destination's right ones, and the reverse; top and bottom
  // keep their places. Labels survive the move, so support_label stays valid.
  for (Side side : kAllSides) destination.points[mirrored(side)] = mirror.of(source.points[side]);
  destination.extra_edges = mirror.of(source.extra_edges);
}

// The farther of the two corners that `other` has on a side, from that side of `reference`.
double side_distance(const tetragon_type& reference, const tetragon_type& other, Side side) {
  const auto [from, to] = side_ends(reference, side);
  const auto [first, second] = side_ends(other, side);
  return std::max(point_line_distance(from, to, first), point_line_distance(from, to, second));
}

bool side_lies_inside(const tetragon_type& reference, const tetragon_type& other, Side side) {
  constexpr double kOnTheLineArea = 0.1;
  const auto [from, to] = side_ends(reference, side);
  // Distance times length gives an area, and the sign is chosen so that inside is positive on
  // whichever side is asked about. On a side 1000 pixels long, a corner must be more than 0.0001
  // pixels inside; one on the line does not count.
  const double scale = length_of(from, to) * (is_vertical(side) ? inward(side) : -inward(side));
  for (const double_point_type& corner : side_ends(other, side)) {
    if (signed_distance_to_line(from, to, corner) * scale <= kOnTheLineArea) return false;
  }
  return true;
}

// What one face says of one edge of the sheet.
struct EdgeClaim {
  int confidence;
  int min_confidence;
  bool has_points;
  bool is_tight;        // Its crop line lies close to the side that was fitted.
  bool encloses_other;  // The other face's crop line lies within its own.

  // Whether to follow this claim outwards although the other face crops more closely.
  bool overrules(const EdgeClaim& other) const {
    // The minimum itself is enough here but not a failure there: with 50 as both minimums, 50
    // against 49 overrules, and 50 against 50 does not.
    return encloses_other && confidence >= min_confidence && other.confidence < min_confidence;
  }

  bool is_clearly_better_than(const EdgeClaim& other) const {
    // The figure needed depends on the other's range: 6 below 60, 31 from 60 to 74, 96 from 75 to
    // 91. Against 80, a confidence of 96 passes and 95 does not; above 91 nothing does.
    const int needed = other.confidence < 60 ? 6 : other.confidence < 75 ? 31 : 96;
    return other.confidence <= 91 && confidence >= needed;
  }
};

// Borrows outright if neither crop line is close to its fitted side, or if a face has no points
// there. Otherwise one of the claims must win, which takes a crop line that encloses the other's;
// if neither encloses the other, nothing is borrowed.
bool should_borrow(const EdgeClaim& a, const EdgeClaim& b) {
  if ((!a.is_tight && !b.is_tight) || !a.has_points || !b.has_points) return true;
  const auto wins = [](const EdgeClaim& claim, const EdgeClaim& other) {
    return claim.overrules(other) || (claim.is_tight && claim.encloses_other &&
                                      (!other.is_tight || claim.is_clearly_better_than(other)));
  };
  return wins(a, b) || wins(b, a);
}

class Reconciler {
 public:
  // Both mirrors use the front's width and offsets, as the front's settings govern; dy changes
  // sign for the way back.
  Reconciler(DetectedSide& front, DetectedSide& back)
      : settings_(in_pixels(front.request.settings, front.request.image)),
        front_(front, {front.request.image.width(), settings_.dx, settings_.dy}),
        back_(back, {front.request.image.width(), settings_.dx, -settings_.dy}) {}

  void run() {
    if (!settings_.reconcile_angles && !settings_.reconcile_crop) return;
    bool trust_front = settings_.trust_front_side != 0 && front_.fit.found;
    bool trust_back = settings_.trust_back_side != 0 && back_.fit.found;
    // Flags that agree settle nothing, so having side points decides instead. If that is equal
    // too, both faces are treated as partners below.
    if (trust_front == trust_back) {
      trust_front = has_side_points(front_.edges);
      trust_back = has_side_points(back_.edges);
    }
    if (trust_front != trust_back) {
      trust_front ? copy_outline(front_, back_) : copy_outline(back_, front_);
      return;
    }
    // Goes first because it may change an angle, and the crop step depends on the angles agreeing.
    if (settings_.reconcile_angles) reconcile_angles();
    if (settings_.reconcile_crop && angles_agree() && front_.image.width() == back_.image.width()) {
      reconcile_crop();
    }
  }

 private:
  void fit_crop_box(Face& face, const edges_struct* borrowed = nullptr) const {
    face.fit.crop_tetragon =
        determine_use_page_corners(face.image.width(), face.image.height(), face.edges, borrowed,
                                   settings_.passthrough_angle_thr, face.page);
  }

  void copy_outline(const Face& source, Face& face) const {
    // The outline of a warped side is its target rectangle, which says nothing of the other image.
    if (source.side.request.result.rect_dev_corrected) return;
    const Mirror& mirror = source.to_other;
    // The sheet counts as not found on this face only if both faces missed it.
    face.side.not_found = face.side.not_found && source.side.not_found;
    face.page = source.page;
    face.page.angle = -source.page.angle;
    face.page.alt_angle = -source.page.alt_angle;
    face.page.side_crop_confidence = mirrored_confidences(source.page.side_crop_confidence);
    mirror_edges(mirror, source.edges, face.edges);
    // The crop box is left empty here and is then fitted to the mirrored edges, which must already
    // be in place.
    face.fit = {source.fit.found, mirror.of(source.fit.tetragon)};
    fit_crop_box(face);

    const page_tetragons_type& lms = source.side.outline.lms;
    face.side.outline.lms = {lms.found, mirror.of(lms.tetragon), mirror.of(lms.crop_tetragon)};
    page_detect_result_type& result = face.side.request.result;
    if (!result.result_flag) result.tetragon_lms_current = face.side.outline.lms.tetragon;
  }

  bool angles_agree() const {
    // Mirroring flips the sign of a skew, so matching faces add up to about 0: 1.5 and -1.4
    // degrees differ by 0.1.
    return std::abs(front_.page.angle + back_.page.angle) <= settings_.max_side_angle_diff;
  }

  void reconcile_angles() {
    if (angles_agree()) {
      front_.page.confidence = back_.page.confidence =
          std::max(front_.page.confidence, back_.page.confidence);
      return;
    }
    // Tries both directions. If the front adopts the back's angle, it also takes over its
    // confidence, and the second call then compares equal figures.
    adopt_stronger_angle(front_, back_);
    adopt_stronger_angle(back_, front_);
  }

  void adopt_stronger_angle(Face& face, const Face& other) const {
    page_result_type& page = face.page;
    // With 50 percent and a confidence of 80 opposite, the limit is 40, so a face at 41 keeps its
    // angle. A face must also be no higher than conf_low to give way. The 64-bit product cannot
    // overflow.
    const int64_t much_weaker =
        int64_t{settings_.min_perc_angle_conf_diff} * other.page.confidence / 100;
    if (page.confidence > much_weaker || page.confidence > settings_.conf_low) return;
    page.angle = -other.page.angle;
    page.confidence = other.page.confidence;
    page.deskew_type = other.page.deskew_type;

    const PageRequest& request = face.side.request;
    const bool dark_background =
        request.settings.use_image != kDifferenceImage && request.result.background.is_black;
    const int min_neighbours = dark_background ? settings_.min_num_edge_neighbors_black_bkg
                                               : settings_.min_num_edge_neighbors_white_bkg;
    // The sides are fitted again at the adopted angle, then the crop box to them. The crop
    // confidences are copied last, so that they stand whatever the fits wrote to the page.
    fit_sides_at_angle({face.image.width(), face.image.height(), min_neighbours}, settings_,
                       face.edges, face.fit, page);
    fit_crop_box(face);
    page.crop_confidence = other.page.crop_confidence;
    page.side_crop_confidence = mirrored_confidences(other.page.side_crop_confidence);
  }

  EdgeClaim claim_of(const Face& face, Side side, const Face& other) const {
    const page_tetragons_type& fit = face.fit;
    // `side` is this face's own name for the edge. The other face's crop box is mirrored into this
    // image before the two are compared.
    return {.confidence = face.page.side_crop_confidence[side],
            .min_confidence = settings_.min_ok_crop_confidence[side],
            .has_points = !face.edges.points[side].empty(),
            .is_tight = fit.found && side_distance(fit.tetragon, fit.crop_tetragon, side) <
                                         settings_.thr_lms_crop,
            .encloses_other = side_lies_inside(fit.crop_tetragon,
                                               other.to_other.of(other.fit.crop_tetragon), side)};
  }

  void reconcile_crop() {
    const tetragon_type back_box = back_.to_other.of(back_.fit.crop_tetragon);
    for (Side side : kAllSides) {
      const Side behind = mirrored(side);
      // Crop lines this close count as the same edge, and both faces take the higher confidence.
      // With 70 in front and 90 behind, the front rises to 90 and just its overall figure needs an
      // update.
      if (side_distance(front_.fit.crop_tetragon, back_box, side) <= settings_.thr_crop_crop) {
        int& in_front = front_.page.side_crop_confidence[side];
        int& in_back = back_.page.side_crop_confidence[behind];
        if (in_front == in_back) continue;  // Neither gains, so neither overall figure changes.
        Face& weaker = in_front < in_back ? front_ : back_;
        in_front = in_back = std::max(in_front, in_back);
        update_crop_confidence(weaker.page);
      } else {
        // Both faces get the same answer, each under its own name for the edge.
        front_.edges.borrow[side] = back_.edges.borrow[behind] =
            should_borrow(claim_of(front_, side, back_), claim_of(back_, behind, front_));
      }
    }
    if (front_.edges.borrow == PerSide<bool>{}) return;

    // Both faces need their offsets before either is widened, because widening is given the edges
    // of both.
    for (Face* face : {&front_, &back_}) {
      face->edges.mirror_width = face->to_other.width;
      face->edges.x_offset = face->to_other.dx;
      face->edges.y_offset = face->to_other.dy;
    }
    widen_by(back_.edges, front_);
    widen_by(front_.edges, back_);
  }

  void widen_by(const edges_struct& borrowed, Face& face) const {
    // The crop box has to be fitted first, since the confidences are worked out for the new box.
    fit_crop_box(face, &borrowed);
    determine_crop_confidences(face.edges, &borrowed, area_inside_offsets(face.image, settings_),
                               settings_.thr_crop_crop, face.fit.crop_tetragon, face.page);
  }

  // Must stay declared before the faces: members are initialised in this order, and the mirrors
  // are built from its offsets.
  const page_detect_settings_type settings_;
  Face front_;
  Face back_;
};

}  // namespace

void reconcile_front_back(DetectedSide& front, DetectedSide& back) {
  Reconciler(front, back).run();
}

}  // namespace eqpx::pagedetect
