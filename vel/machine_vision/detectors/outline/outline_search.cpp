/*
 * Picks the four lines that best enclose a document from the candidates of a side scan.
 * OutlineChooser gathers once how each candidate lies on the edges, tries the combinations of
 * left, right, top and bottom, and keeps the well-shaped one with the highest score. If none is
 * well-shaped, the strongest lines of the sides are tried under looser rules. Either result goes
 * through describe, which places the corners and compares the support with the thresholds.
 */
#include "vel/machine_vision/detectors/outline/outline_search.h"

#include <cmath>

namespace tavex::vel::machine_vision {
namespace {

// Of the shorter side over the longer.
constexpr float kMinAspect = 0.1f;
constexpr float kMaxAspect = 0.9f;
// A top that is not sought counts in the total as just above its threshold.
constexpr float kAssumedTopMargin = 0.001f;

bool isTetragonValid(const tetragon_type& t, cv::Size frame) {
  const cv::Rect2d inside({}, frame);
  const auto isInside = [&](auto corner) {
    // The rectangle leaves out its right and lower borders, so a corner at x = 640 in a frame 640
    // wide fails.
    return inside.contains({(t.*corner).x, (t.*corner).y});
  };
  return t.top_left.y < t.bottom_left.y && t.top_right.y < t.bottom_right.y &&
         t.top_left.x < t.top_right.x && t.bottom_left.x < t.bottom_right.x &&
         std::ranges::all_of(numeric::kCorners, isInside);
}

bool isPlausibleAspect(double aspect) { return kMinAspect < aspect && aspect < kMaxAspect; }

float sumOf(const PerSide<SideSupport>& support, float SideSupport::*measure) {
  return support.bottom.*measure + support.top.*measure + support.left.*measure +
         support.right.*measure;
}

class OutlineChooser {
 public:
  OutlineChooser(const SideScanPlan& plan, const PerSide<ScannedSide>& sides,
                 const OutlineRules& rules)
      : m_plan(plan), m_sides(sides), m_rules(rules) {}

  std::optional<DocumentOutline> choose() {
    // False means that some combination enclosed nothing, and then the strongest lines are not
    // tried either.
    if (!rankCombinations()) return std::nullopt;
    return m_best ? describe(*m_best, true) : fromStrongestLines();
  }

 private:
  struct Line {
    linear_side_type equation;
    // Gathered once for a candidate, then cut to the corners of whichever combination is being
    // measured.
    LineSupport support;
  };
  using Combination = PerSide<const Line*>;

  // Holds values, since the lines that a Combination points to end with rankCombinations while the
  // best result is still needed.
  struct Measured {
    tetragon_type corners;
    PerSide<SideSupport> support;
  };

  Line walk(Side side, linear_side_type equation) const {
    return {equation, LineSupport(side, m_sides[side], equation, m_plan.step, m_rules.support)};
  }

  std::vector<Line> candidatesOf(Side side) const {
    // A top that is not sought gives one line with slope and offset 0, the frame's upper border,
    // so the loops over combinations still run.
    if (side == Side::kTop && !m_plan.searchTop) return {walk(side, {})};
    std::vector<Line> lines;
    for_each_peak(m_sides[side].candidates,
                  [&](const proj_peak_type& peak) { lines.push_back(walk(side, peak.line())); });
    return lines;
  }

  std::optional<LinearTetragon> enclosedBy(const Combination& lines) const {
    const linear_tetragon_sides_type sides = {lines.left->equation, lines.right->equation,
                                              lines.top->equation, lines.bottom->equation};
    return m_plan.searchTop ? determine_linear_tetragon(sides)
                            : determine_linear_tetragon_notop(sides, m_rules.aspect);
  }

  Measured measure(const Combination& lines, const tetragon_type& corners) const {
    Measured measured{corners, {}};
    for (Side side : kAllSides) measured.support[side] = lines[side]->support.within(corners);
    if (!m_plan.searchTop) {
      // The constant replaces the measured share, so the top favours no combination in a ranking
      // by share: a threshold of 0.5 gives 0.501.
      measured.support.top.share =
          m_rules.thresholds.MaxTopBottomSegmentSupportRatio + kAssumedTopMargin;
    }
    return measured;
  }

  bool isWellShaped(const tetragon_type& corners) const {
    if (!isTetragonValid(corners, m_plan.frame)) return false;
    const double aspect = determine_aspect_tetragon(corners).ratio;
    const float expected = m_rules.aspect;
    // An expected aspect of 0.7 with a tolerance of 0.05 admits ratios less than 0.035 away,
    // between 0.665 and 0.735.
    return isPlausibleAspect(aspect) &&
           (expected <= 0 || std::abs(expected - aspect) < expected * m_rules.aspectTolerance) &&
           determine_rect_90_error(corners) < m_rules.maxCornerError;
  }

  // False when the lines enclose nothing. Of equal scores the first stays.
  bool consider(const Combination& lines) {
    const std::optional<LinearTetragon> tetragon = enclosedBy(lines);
    if (!tetragon) return false;
    const Measured measured = measure(lines, tetragon->corners);
    const float score =
        sumOf(measured.support, m_rules.rankByLength ? &SideSupport::cells : &SideSupport::share);
    // The best score starts at -1, so a combination without support can still win if its shape is
    // right. A higher score with a bad shape leaves the earlier best in place.
    if (score > m_bestScore && isWellShaped(measured.corners)) {
      m_best = measured;
      m_bestScore = score;
    }
    return true;
  }

  bool rankCombinations() {
    // The lists are complete before pointers into them are taken. If one stays empty, no
    // combination is tried, and choose goes on to the strongest lines.
    PerSide<std::vector<Line>> lines;
    for (Side side : kAllSides) lines[side] = candidatesOf(side);
    for (const Line& top : lines.top) {
      for (const Line& bottom : lines.bottom) {
        for (const Line& left : lines.left) {
          for (const Line& right : lines.right) {
            if (!consider({&left, &right, &top, &bottom})) return false;
          }
        }
      }
    }
    return true;
  }

  // A scanned side without candidates still has the frame's border as its line, so this can
  // succeed where the combinations could not. Neither the expected aspect nor the corner error is
  // checked.
  std::optional<DocumentOutline> fromStrongestLines() const {
    const auto strongest = [&](Side side) { return walk(side, m_sides[side].line); };
    const Line left = strongest(Side::kLeft);
    const Line right = strongest(Side::kRight);
    const Line top = strongest(Side::kTop);
    const Line bottom = strongest(Side::kBottom);
    const Combination lines = {&left, &right, &top, &bottom};
    const std::optional<LinearTetragon> tetragon = enclosedBy(lines);
    if (!tetragon || !isPlausibleAspect(determine_aspect_tetragon(tetragon->corners).ratio) ||
        !(m_rules.fallbackMayLeaveFrame || isTetragonValid(tetragon->corners, m_plan.frame))) {
      return std::nullopt;
    }
    return describe(measure(lines, tetragon->corners), false);
  }

  DocumentOutline describe(const Measured& measured, bool isWellShaped) const {
    // With a step of 4, a top left corner at (100, 50) moves to (98, 48). The frame check ran
    // before this, so a corner at the border may end up just outside.
    const auto pushed = [half = 0.5 * m_plan.step](double_point_type corner, int right, int down) {
      return cv::Point2f(cv::Point2d(corner.x + right * half, corner.y + down * half));
    };
    const tetragon_type& t = measured.corners;
    const SupportThresholds& thresholds = m_rules.thresholds;
    DocumentOutline outline;
    outline.corners = {pushed(t.top_left, -1, -1), pushed(t.top_right, 1, -1),
                       pushed(t.bottom_right, 1, 1), pushed(t.bottom_left, -1, 1)};
    outline.isWellShaped = isWellShaped;
    outline.support = measured.support;
    for (Side side : kAllSides) {
      outline.confident[side] = measured.support[side].share >
                                (is_vertical(side) ? thresholds.MaxLeftRightSegmentSupportRatio
                                                   : thresholds.MaxTopBottomSegmentSupportRatio);
    }
    // The assumed share is just above the threshold and would pass the test in the loop.
    outline.confident.top &= m_plan.searchTop;
    outline.allSidesSupported =
        sumOf(measured.support, &SideSupport::share) > thresholds.TotalSegmentSupportRatio;
    return outline;
  }

  // These are references, so the plan, the sides and the rules must outlive the chooser.
  const SideScanPlan& m_plan;
  const PerSide<ScannedSide>& m_sides;
  const OutlineRules& m_rules;
  std::optional<Measured> m_best;
  float m_bestScore = -1;
};

}  // namespace

void SupportThresholds::read(const Configuration& configuration, const std::wstring& section) {
  const auto ratio = [&](const wchar_t* key) { return configuration.getFloatValue(section + key); };
  MaxTopBottomSegmentSupportRatio = ratio(L".MaxTopBottomSegmentSupportRatio");
  MaxLeftRightSegmentSupportRatio = ratio(L".MaxLeftRightSegmentSupportRatio");
  TotalSegmentSupportRatio = ratio(L".TotalSegmentSupportRatio");
}

DetectedDocumentBoundary DocumentOutline::toBoundary() const {
  return {DetectedDocumentBoundary::NOT_FOUND,
          corners,
          {confident.left, confident.right, confident.top, confident.bottom},
          DetectedDocumentBoundary::kLeftRightTopBottom};
}

std::optional<DocumentOutline> findOutline(const SideScanPlan& plan, const EdgeMarker& markEdges,
                                           const OutlineRules& rules) {
  const std::optional<PerSide<ScannedSide>> sides = scanSides(plan, markEdges);
  return sides ? OutlineChooser(plan, *sides, rules).choose() : std::nullopt;
}

}  // namespace tavex::vel::machine_vision
