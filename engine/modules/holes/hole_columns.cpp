// The rules that decide which found holes stand: a stricter confidence for a hole alone on its
// side, a least number of small holes on a side, columns of evenly spaced holes along a side (which
// confirm, reinstate and complete their members), and the search band of each kind.

#include <cmath>

#include "engine/imaging/measure/counts.h"
#include "engine/modules/holes/hole_search.h"

namespace eqpx {
namespace {

// In pixels across the column. A centre exactly this far from the line stays.
constexpr double kColumnLineTolerance = 2.0;
constexpr int kMinColumnPoints = 5;
constexpr double kWorstPitchError = 99999.9;

// Converts a length given for 300 dpi to the image's resolution, rounding down: 10 becomes 6 at
// 200 dpi.
int px(int value, int dpi) { return value * dpi / 300; }

// A hole flagged on two sides, as in a corner, counts on both.
PerSide<int> side_counts(std::span<const punch_hole_type> holes, auto counts) {
  PerSide<int> n;
  for (const punch_hole_type& hole : holes) {
    if (!counts(hole)) continue;
    for (const Side side : kAllSides) n[side] += hole.sides[side];
  }
  return n;
}

// The counts are taken before the first rejection, so rejecting one hole does not leave another
// alone. A hole alone on one side is excused when it also belongs to two or more on an adjoining
// side. Rejection negates the kind, which keeps it recoverable: ColumnSearch reinstates a hole by
// negating it again.
void apply_single_hole_rule(int least_confidence, Vector<punch_hole_type>& holes) {
  const PerSide<int> n = side_counts(holes, [](const punch_hole_type& h) { return h.is_hole(); });
  for (punch_hole_type& hole : holes) {
    if (!hole.is_hole()) continue;
    const PerSide<bool>& g = hole.sides;
    bool tested = false;
    if ((n.left == 1 && g.left) || (n.right == 1 && g.right)) {
      tested = !((n.top >= 2 && g.top) || (n.bottom >= 2 && g.bottom));
    } else if (n.top == 1 && g.top) {
      tested = !((n.left >= 2 && g.left) || (n.right >= 2 && g.right));
    } else if (n.bottom == 1 && g.bottom) {
      tested = !((n.right >= 2 && g.right) || (n.left >= 2 && g.left));
    }
    if (tested && hole.confidence < least_confidence) {
      hole.kind = static_cast<HoleKind>(-static_cast<int>(hole.kind));
    }
  }
}

// Nothing happens unless some side has at least one small hole but fewer than least_round. Then
// each small hole needs one of its sides to reach the least number for its own kind, with round
// and rectangular ones counted together. With a least_round of 3, two small round holes on the
// left are rejected, while four at the top stand.
void apply_small_hole_rule(int small_size, int least_round, int least_rect,
                           Vector<punch_hole_type>& holes) {
  const auto is_small = [&](const punch_hole_type& h) {
    if (h.kind == HoleKind::kRectangular)
      return 2 * std::min(h.half_width, h.half_height) < small_size;
    return h.kind == HoleKind::kRound && h.diameter < small_size;
  };
  const PerSide<int> n = side_counts(holes, is_small);
  const bool applies = std::ranges::any_of(
      kAllSides, [&](Side side) { return n[side] >= 1 && n[side] <= least_round - 1; });
  if (!applies) return;
  for (punch_hole_type& hole : holes) {
    if (!is_small(hole)) continue;
    const int least = hole.kind == HoleKind::kRound ? least_round : least_rect;
    const bool kept = std::ranges::any_of(
        kAllSides, [&](Side side) { return hole.sides[side] && n[side] >= least; });
    if (!kept) hole.kind = static_cast<HoleKind>(-static_cast<int>(hole.kind));
  }
}

// The line across = c - b along through the centres, with the farthest set aside until all lie
// within tolerance. Nothing with too few points or all of them at one position along.
struct ColumnLine {
  double b = 0;
  double c = 0;
};

// Here x runs across the column and y along it. The fit is of x on y, because a column barely
// changes across and so its slope stays small. The points set aside are erased from the caller's
// list, which can shrink to two, so the caller has to count again.
std::optional<ColumnLine> fit_column_line(Vector<double_point_type>& points) {
  if (count_of(points) < kMinColumnPoints) return std::nullopt;
  while (true) {
    double n = 0, mx = 0, my = 0, mxy = 0, myy = 0;
    for (const double_point_type& p : points)
      n += 1, mx += p.x, my += p.y, mxy += p.x * p.y, myy += p.y * p.y;
    mx /= n, my /= n, mxy /= n, myy /= n;
    const double spread = myy - my * my;
    if (spread == 0) return std::nullopt;
    const double b = -(mxy - mx * my) / spread;
    const double c = b * my + mx;
    size_t worst = points.size();
    double worst_distance = kColumnLineTolerance;
    for (size_t i = 0; i < points.size(); ++i) {
      const double distance = std::abs(points[i].x - (c - b * points[i].y));
      if (distance > worst_distance) worst_distance = distance, worst = i;
    }
    if (worst == points.size()) return ColumnLine{b, c};
    // One point goes per round, because a far outlier pulls the line away from good points, which
    // may be within tolerance after the next fit.
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(worst));
    if (count_of(points) < 2) return std::nullopt;
  }
}

// Sums how far each gap is from a whole number of pitches. Gaps of 100 and 200 give 0 for a pitch
// of 100, but about 0.67 for a pitch of 150.
double pitch_error(std::span<const double> gaps, double pitch) {
  double sum = 0;
  for (const double gap : gaps) sum += std::abs(gap / pitch - std::round(gap / pitch));
  return sum;
}

// For an even count this is the upper of the two middle values: 3 for 1, 2, 3, 4. The sort works
// on a copy, so the caller's order survives.
template <class T>
T median_of(Vector<T> values) {
  if (values.empty()) return T{};
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// When no hole is of the kind asked for, `any` stays false and the zeros mean nothing.
struct KindMedians {
  bool any = false;
  int half_width = 0, half_height = 0, extent = 0, confidence = 0;
};

KindMedians medians_of(std::span<const punch_hole_type* const> hits, HoleKind kind) {
  Vector<int> hw, hh, ex, co;
  for (const punch_hole_type* h : hits) {
    if (h->kind != kind) continue;
    hw.push_back(h->half_width), hh.push_back(h->half_height), ex.push_back(h->extent),
        co.push_back(h->confidence);
  }
  if (hw.empty()) return {};
  return {true, median_of(hw), median_of(hh), median_of(ex), median_of(co)};
}

bool strictly_holds(const punch_hole_type& hole, Point p) {
  return hole.box.left < p.x && p.x < hole.box.right && hole.box.top < p.y && p.y < hole.box.bottom;
}

// Where the holes of a column lie along it: start + step x index.
struct ColumnPitch {
  double start = 0;
  double step = 0;
};

// The pitch is the median gap or the half or third of it that divides the gaps most evenly; the
// positions are then numbered by it and fitted. Nothing for positions that do not advance.
std::optional<ColumnPitch> find_column_pitch(Vector<double> positions) {
  std::ranges::sort(positions);
  const int n = count_of(positions);
  Vector<double> gaps;
  for (int i = 1; i < n; ++i) gaps.push_back(positions[i] - positions[i - 1]);
  std::ranges::sort(gaps);
  // Needs at least two positions, which run() ensures by asking for five. Five positions have four
  // gaps, and index 2 takes the upper middle one.
  const double median = gaps[std::min(n / 2, count_of(gaps) - 1)];
  if (median <= 0) return std::nullopt;
  const double whole = std::min(pitch_error(gaps, median), kWorstPitchError);
  const double half = pitch_error(gaps, median / 2);
  const double third = pitch_error(gaps, median / 3);
  // A smaller pitch has to be strictly better, so a tie keeps the larger one. Sorted gaps of 100,
  // 100, 150, 150 have the median 150; whole and half both err by about 0.67, while 50 divides all
  // of them, so the pitch is 50.
  const double pitch = third < std::min(whole, half) ? median / 3
                       : whole > half                ? median / 2
                                                     : median;

  double si = 0, sp = 0, sii = 0, sip = 0;
  int index = 0;
  for (int i = 0; i < n; ++i) {
    // A missing hole makes the index jump: a gap of 200 at a pitch of 100 adds 2. Two holes closer
    // than half a pitch share an index.
    if (i > 0) index += static_cast<int>((positions[i] - positions[i - 1]) / pitch + 0.5);
    si += index, sp += positions[i], sii += 1.0 * index * index, sip += index * positions[i];
  }
  const double denominator = n * sii - si * si;
  if (denominator == 0) return std::nullopt;
  const double step = (n * sip - si * sp) / denominator;
  if (step <= 0) return std::nullopt;
  // The fit gives index 0 to the first hole found. Going back by whole steps reaches the places
  // before it: a start of 350 with a step of 100 becomes 50.
  double start = (sp - step * si) / n;
  while (start >= step) start -= step;
  return ColumnPitch{start, step};
}

// A place along the column where a hole belongs.
struct ColumnSlot {
  Point at;       // Truncated.
  Point rounded;  // For the tests of the boxes.
  int hole = -1;  // The index of the hole there.
};

// Searches one side for a column and edits the caller's list in place. The order in run() matters:
// measure_hits must accept the slots before a hole is changed, and it leaves the common sizes that
// complete() gives to new holes. The outlines and the list are held by reference and must outlive
// the search.
class ColumnSearch {
 public:
  ColumnSearch(Side side, ImageView image, const HoleOutlines& outlines,
               Vector<punch_hole_type>& holes)
      : vertical_(is_vertical(side)), side_(side), image_(image), o_(outlines), holes_(holes) {}

  // Returns the number of holes that it added to the list.
  int run() {
    Vector<double_point_type> points = centres();
    const std::optional<ColumnLine> line = fit_column_line(points);
    // Counted again, since the fit may have set points aside.
    if (!line || count_of(points) < kMinColumnPoints) return 0;
    Vector<double> positions;
    for (const double_point_type& p : points) positions.push_back(p.y);
    const std::optional<ColumnPitch> pitch = find_column_pitch(std::move(positions));
    if (!pitch) return 0;
    Vector<ColumnSlot> slots = predict_slots(*line, *pitch);
    if (!measure_hits(slots)) return 0;
    // Minus b is the change across per step along: for a left or right column, of x per row.
    slope_ = vertical_ ? -line->b : line->b;
    // Standing holes join first and rejected ones second. The second pass visits claimed slots
    // too, and a rejected hole that it reinstates there takes over the slot's index.
    claim_members(slots, [](const punch_hole_type& h) { return h.is_hole(); });
    claim_members(slots, [](const punch_hole_type& h) { return static_cast<int>(h.kind) < 0; });
    return complete(slots);
  }

 private:
  bool in_band(double x, double y) const {
    return point_between_tetragons(static_cast<int>(x), static_cast<int>(y), o_.column_outer,
                                   o_.column_inner);
  }

  // Across the side, then along it.
  Vector<double_point_type> centres() const {
    Vector<double_point_type> points;
    for (const punch_hole_type& hole : holes_) {
      if (!hole.sides[side_] || !hole.is_hole() || !in_band(hole.center.x, hole.center.y)) continue;
      const double_point_type centre = {1.0 * hole.center.x, 1.0 * hole.center.y};
      // Swapping the coordinates of a top or bottom side lets the line and pitch code treat all
      // four sides alike.
      points.push_back(vertical_ ? centre : transposed(centre));
    }
    return points;
  }

  Vector<ColumnSlot> predict_slots(const ColumnLine& line, const ColumnPitch& pitch) const {
    const int extent_along = vertical_ ? image_.height() : image_.width();
    const int extent_across = vertical_ ? image_.width() : image_.height();
    Vector<ColumnSlot> slots;
    double previous = -HUGE_VAL;
    // The test is on the previous position, so one place beyond the end is still tried and then
    // turned down by the range test below. With an extent of 1000, places at 950 and 1050 are
    // tried, but not 1150. A `continue` still advances both variables.
    for (double p = pitch.start; previous < extent_along; previous = p, p += pitch.step) {
      const double across = line.c - line.b * p;
      const int along_r = static_cast<int>(p + 0.5);
      const int across_r = static_cast<int>(across + 0.5);
      if (along_r < 0 || along_r > extent_along || across_r < 0 || across_r > extent_across) {
        continue;
      }
      const Point rounded = vertical_ ? Point{across_r, along_r} : Point{along_r, across_r};
      if (!in_band(rounded.x, rounded.y)) continue;
      const Point at = vertical_ ? Point{static_cast<int>(across), static_cast<int>(p)}
                                 : Point{static_cast<int>(p), static_cast<int>(across)};
      slots.push_back({at, rounded});
    }
    return slots;
  }

  // Whether more than half the slots hold a hole, and half of them one of the common size.
  bool measure_hits(std::span<const ColumnSlot> slots) {
    // This looks at standing holes of the whole list, not just this side's, and a slot inside two
    // overlapping boxes gives two hits.
    Vector<const punch_hole_type*> hits;
    for (const ColumnSlot& slot : slots) {
      for (const punch_hole_type& hole : holes_) {
        if (hole.is_hole() && strictly_holds(hole, slot.rounded)) hits.push_back(&hole);
      }
    }
    const int count = count_of(slots);
    // With 7 slots, 7 / 2 is 3: at least 4 hits are needed here, and at least 3 of regular size
    // below.
    if (count_of(hits) <= count / 2) return false;
    Vector<int> widths, heights;
    for (const punch_hole_type* h : hits) {
      widths.push_back(h->box.width()), heights.push_back(h->box.height());
    }
    width_ = median_of(widths);
    height_ = median_of(heights);
    const int regular = static_cast<int>(std::ranges::count_if(hits, [&](const punch_hole_type* h) {
      // Within a tenth of the median, in whole pixels: a median width of 45 accepts 40 to 49.
      return width_ * 9 / 10 <= h->box.width() && h->box.width() <= width_ * 11 / 10 &&
             height_ * 9 / 10 <= h->box.height() && h->box.height() <= height_ * 11 / 10;
    }));
    if (regular < count / 2) return false;
    round_ = medians_of(hits, HoleKind::kRound);
    rect_ = medians_of(hits, HoleKind::kRectangular);
    return true;
  }

  // The first hole that `counts` in each slot joins the column, a rejected one reinstated.
  template <class Counts>
  void claim_members(std::span<ColumnSlot> slots, Counts counts) {
    for (ColumnSlot& slot : slots) {
      for (int i = 0; i < count_of(holes_); ++i) {
        punch_hole_type& hole = holes_[i];
        if (!counts(hole) || !strictly_holds(hole, slot.rounded)) continue;
        hole.column = HoleColumn::kMember;
        hole.column_slope = slope_;
        if (static_cast<int>(hole.kind) < 0) {
          hole.kind = static_cast<HoleKind>(-static_cast<int>(hole.kind));
        }
        slot.hole = i;
        break;
      }
    }
  }

  // The slot nearest to `i` that holds a hole, earlier ones first on a tie; -1 if none.
  static int nearest_member(std::span<const ColumnSlot> slots, int i) {
    int nearest = -1;
    for (int j = i - 1; j >= 0 && nearest < 0; --j) {
      if (slots[j].hole >= 0) nearest = j;
    }
    for (int j = i + 1; j < count_of(slots); ++j) {
      if (slots[j].hole < 0) continue;
      // The strict comparison is what lets the earlier member win a tie: for slot 4 with members
      // at 2 and 6, the result is 2.
      if (nearest < 0 || j - i < i - nearest) nearest = j;
      break;
    }
    return nearest;
  }

  // Adds a hole of the common size in each empty slot that is black enough at its centre.
  int complete(std::span<const ColumnSlot> slots) {
    int added = 0;
    // The probe reaches a quarter of the common size each way from the centre, so it covers about
    // the middle half of the expected hole.
    const int qw = (width_ + 1) / 4;
    const int qh = (height_ + 1) / 4;
    for (int i = 0; i < count_of(slots); ++i) {
      if (slots[i].hole >= 0) continue;
      if (count_of(holes_) >= kMaxPunchHoles) break;
      const Point at = slots[i].at;
      const Rect probe =
          Rect{at.x - qw, at.y - qh, at.x + qw, at.y + qh}.clipped_to(image_.bounds());
      // More than a quarter of the full probe must be black. For a common size of 39 x 39 the
      // probe is 21 x 21, or 441 pixels, and 111 black ones are enough. The limit does not shrink
      // with a clipped probe, so a slot at the image's edge needs a larger share.
      if (probe.empty() || count_black_in_area(image_, probe) <= (2 * qw + 1) * (2 * qh + 1) / 4) {
        continue;
      }
      // Slots filled by this loop are not marked, so the kind is copied from a claimed hole and
      // not from an added one.
      const int nearest = nearest_member(slots, i);
      if (nearest < 0) continue;
      punch_hole_type hole;
      hole.kind = holes_[slots[nearest].hole].kind;
      const int half_w = (width_ + 1) / 2;
      const int half_h = (height_ + 1) / 2;
      hole.box = Rect{at.x - half_w, at.y - half_h, at.x + half_w, at.y + half_h}.clamped_to(
          image_.bounds());
      hole.center = {std::clamp(at.x, 0, image_.width() - 1),
                     std::clamp(at.y, 0, image_.height() - 1)};
      hole.column_slope = slope_;
      hole.column = HoleColumn::kAdded;
      // The medians come from the holes that stood before claiming, so the kind of a reinstated
      // neighbour may have none. In that case those of the other kind are used.
      const bool use_round = hole.kind == HoleKind::kRound ? round_.any : !rect_.any && round_.any;
      const KindMedians& m = use_round ? round_ : rect_;
      hole.half_width = m.half_width;
      hole.half_height = m.half_height;
      hole.diameter = hole.extent = m.extent;
      hole.confidence = m.confidence;
      // The flags let a hole added near a corner count as a centre when a later side is searched.
      punch_hole_side_flags(hole, o_.column_inner);
      holes_.push_back(hole);
      ++added;
    }
    return added;
  }

  bool vertical_;
  Side side_;
  ImageView image_;
  const HoleOutlines& o_;
  Vector<punch_hole_type>& holes_;
  double slope_ = 0;
  int width_ = 0;  // Medians of the holes' boxes.
  int height_ = 0;
  KindMedians round_;
  KindMedians rect_;
};

}  // namespace

// The middle of a diagonal serves as a point known to be inside, so the result does not depend on
// the direction in which a side's ends are given. A hole on the line or beyond it belongs to that
// side. One inside all four lines gets no flag, and one in a corner gets two.
void punch_hole_side_flags(punch_hole_type& hole, const tetragon_type& q) {
  hole.sides = {};
  const double_point_type c = {(q.top_left.x + q.bottom_right.x) / 2,
                               (q.top_left.y + q.bottom_right.y) / 2};
  const double_point_type h = {1.0 * hole.center.x, 1.0 * hole.center.y};
  for (const Side side : kAllSides) {
    const auto [from, to] = side_ends(q, side);
    const double sign = signed_distance_to_line(from, to, c) > 0 ? 1 : -1;
    hole.sides[side] = signed_distance_to_line(from, to, h) * sign <= 0;
  }
}

// The order matters: the first two rules reject, the column search may take a rejection back, and
// the bands are tested last so that they can spare the column's holes.
Status apply_hole_list_rules(ImageView image, const HoleOutlines& o,
                             const punch_hole_settings_type& settings,
                             Vector<punch_hole_type>& holes) {
  const int dpi = image.x_dpi();
  apply_single_hole_rule(settings.min_single_hole_conf, holes);
  apply_small_hole_rule(px(settings.small_hole_diameter_thr, dpi), settings.min_small_holes,
                        settings.min_small_rect_holes, holes);
  // Raised after the small hole rule, which is meant to see the diameter as found, and before the
  // column search takes its medians.
  for (punch_hole_type& hole : holes) {
    if (hole.kind == HoleKind::kRound) hole.diameter = std::max(hole.diameter, hole.extent);
  }
  if (settings.find_columns) {
    for (const Side side : kAllSides) ColumnSearch(side, image, o, holes).run();
  }
  for (punch_hole_type& hole : holes) {
    // Membership of a column outweighs the band of the hole's kind. A rejected hole matches
    // neither kind below and stays rejected.
    if (hole.column != HoleColumn::kNone) continue;
    const int x = hole.center.x;
    const int y = hole.center.y;
    if (hole.kind == HoleKind::kRound &&
        !point_between_tetragons(x, y, o.round_outer, o.round_inner)) {
      hole.kind = HoleKind::kDropped;
    }
    if (hole.kind == HoleKind::kRectangular &&
        !point_between_tetragons(x, y, o.rect_outer, o.rect_inner)) {
      hole.kind = HoleKind::kDropped;
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
