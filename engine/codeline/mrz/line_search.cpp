/*
 * Looks for up to three parallel lines of text among the candidate boxes. locate_mrz_lines
 * collects boxes threshold by threshold; once there are enough, pairs of their centres vote on a
 * direction, the boxes are projected across it, and the peaks of that profile become possible
 * lines. The one with the best score is taken, and up to two neighbours of similar character size
 * join it. Boxes and votes add up from one threshold to the next, and in the end the thresholds
 * are ranked by what they added.
 */
#include "engine/codeline/mrz/line_search.h"

#include <utility>

#include "engine/records/network_slots.h"

namespace eqpx::codeline {
namespace {

constexpr uint8_t kBelowBackground = 32;
constexpr int kBoxesForEarlySearch = 201;  // With fewer, all thresholds are tried first.
constexpr int kMinPeak = 10;               // Characters.
constexpr int kMinPeakFlank = 9;
constexpr int kFillerWeight = 5;  // Fillers tell a zone from ordinary print.

// How far the next line may be, in character sizes.
constexpr double kSecondLineReach = 4;
constexpr double kThirdLineReach = 3.5;

// Votes on the direction of the text by all pairs of characters.
class DirectionVotes {
 public:
  // The boxes of earlier calls come first, and are not counted again.
  void add_new(BandBoxes boxes) {
    // `boxes` has to be the earlier list with new ones appended, as the number of known centres
    // tells where the new ones begin.
    for (const Rect& box : boxes.subspan(centres_.size())) {
      const Point centre = centre_pixel(box);
      for (Point earlier : centres_) {
        const double angle = degrees(std::atan2(earlier.y - centre.y, earlier.x - centre.x));
        // Opposite directions share a bin: 10 degrees gives 1900 % 1800 = 100, and -170 gives 100
        // as well. So the order of the two boxes does not matter.
        ++votes_[static_cast<int>(angle * kBinsPerDegree + kBins) % kBins];
      }
      centres_.push_back(centre);
    }
  }

  // A line through the origin.
  BandLine direction() const {
    int64_t most = 0;
    double angle = 0;
    // Slides a window of 1.1 degrees that may run over the end of the table. The moment uses the
    // bin before wrapping: votes around 0 degrees fill bins 1795 to 1805, whose mean of 1800 is
    // 180 degrees and becomes 0 below. Without votes the direction is horizontal.
    for (int first = 0; first < kBins; ++first) {
      int64_t count = 0;
      int64_t moment = 0;
      for (int bin = first; bin < first + kWindowBins; ++bin) {
        count += votes_[bin % kBins];
        moment += bin * votes_[bin % kBins];
      }
      if (count <= most) continue;
      most = count;
      angle = static_cast<double>(moment) / static_cast<double>(count) / kBinsPerDegree;
    }
    if (angle > 90) angle -= 180;
    const double slope = std::tan(radians(angle));
    // Taking the nearer axis keeps the slope within 1 either way, which the length of the profile
    // in count_across relies on.
    return std::abs(angle) <= 45 ? BandLine{Axis::kHorizontal, slope}
                                 : BandLine{Axis::kVertical, 1 / slope};
  }

 private:
  static constexpr int kBinsPerDegree = 10;
  static constexpr int kBins = 180 * kBinsPerDegree;
  static constexpr int kWindowBins = 11;

  Vector<Point> centres_;
  Vector<int64_t> votes_ = Vector<int64_t>(kBins);
};

// For each offset of a line in that direction, from `-origin` on, the characters near it.
Vector<int> count_across(ImageView image, BandBoxes boxes, const BandLine& direction, int origin,
                         int radius) {
  // With `origin` as the extent along the line and slopes within 1, offsets run from -origin to
  // the extent across plus origin. Adding `origin` turns them into indices.
  Vector<int> profile(2 * origin + image.extent(other(direction.axis)) + 10);
  for (const Rect& box : boxes) {
    const Point centre = oriented(direction.axis, centre_pixel(box));
    const int position = truncate(centre.y - centre.x * direction.slope) + origin;
    // A radius of 6 raises 13 entries for each box, fewer at the ends of the profile.
    const int last = std::min(position + radius, count_of(profile) - 1);
    for (int at = std::max(position - radius, 0); at <= last; ++at) ++profile[at];
  }
  return profile;
}

// Erases the highest peak and returns its centre of gravity.
std::optional<int> take_peak(Vector<int>& profile) {
  const auto top = std::ranges::max_element(profile);
  if (*top < kMinPeak) return std::nullopt;
  int at = static_cast<int>(top - profile.begin());
  while (at > 0 && profile[at - 1] >= kMinPeakFlank) --at;
  int64_t mass = 0;
  int64_t moment = 0;
  for (; at < count_of(profile) && profile[at] >= kMinPeakFlank; ++at) {
    mass += profile[at];
    // Erasing what is counted lets the loop in find_lines come to an end. The flanks left over are
    // below 9 and cannot form a peak, which takes 10.
    moment += int64_t{at} * std::exchange(profile[at], 0);
  }
  // Rounded to the nearest entry: 10, 12 and 9 at 50 to 52 give (1580 + 15) / 31 = 51.
  return static_cast<int>((moment + mass / 2) / mass);
}

struct Peak {
  int offset = 0;
  int char_count = 0;
  double char_size = 0;
  int score = 0;
};

// The nearest peak outside `taken`, and less than `reach` from it, that has characters of about the
// given size. Of two equally near, the lower.
std::optional<int> find_neighbour(std::span<const Peak> peaks, Interval taken, double char_size,
                                  double reach) {
  std::optional<int> nearest;
  // The limit itself is out of reach: at size 20 and reach 4, a peak 79 away qualifies but one 80
  // away does not, as `nearest` is still empty.
  int nearest_distance = truncate(reach * char_size);
  for (const Peak& peak : peaks) {
    const int size = round_half_up(peak.char_size);
    // Zero or negative for the lines already taken and whatever lies between them, so these are
    // skipped.
    const int distance = std::max(taken.first - peak.offset, peak.offset - taken.last);
    if (distance <= 0 || size < 0.75 * char_size || size > 1.5 * char_size) continue;
    if (distance < nearest_distance ||
        (distance == nearest_distance && nearest && peak.offset < *nearest)) {
      nearest = peak.offset;
      nearest_distance = distance;
    }
  }
  return nearest;
}

void find_lines(const CandidateFinder& finder, BandLine line, int min_chars, ZoneLocation& zone) {
  const BandBoxes chars = finder.first();
  const int typical_size = size_at_rank(chars, 3 * count_of(chars) / 4, size_of);
  zone.max_distance = typical_size / 2.0;
  const int origin = finder.image().extent(line.axis);
  Vector<int> profile = count_across(finder.image(), chars, line, origin, typical_size / 4);

  Vector<Peak> peaks;
  while (const std::optional<int> position = take_peak(profile)) {
    line.offset = *position - origin;
    // Holds `line` by reference and so follows the offset set for each peak.
    const auto select = [&](BandBoxes boxes) {
      return select_band_char_boxes(boxes, line, zone.max_distance, min_chars);
    };
    const LineSelection on_line = select(chars);
    // A line of 30 characters with 8 fillers scores 70 and beats one of 60 without any.
    peaks.push_back({*position - origin, on_line.count(), mean_size(on_line.chars),
                     kFillerWeight * select(finder.second()).count() + on_line.count()});
  }
  const auto best = std::ranges::max_element(peaks, {}, &Peak::score);
  // Leaves zone.lines empty, which makes locate_mrz_lines go on to the next threshold. This check
  // is for the best line; its neighbours are chosen by distance and size.
  if (best == peaks.end() || best->char_count < std::max(min_chars, 1)) return;

  Interval taken{best->offset, best->offset};
  // The best line comes first, wherever it lies, so the lines are not in the document's order yet.
  zone.lines.push_back({line.axis, line.slope, 1.0 * best->offset});
  // `taken` widens with the second line, so the third may lie on either side of the pair.
  for (double reach : {kSecondLineReach, kThirdLineReach}) {
    const std::optional<int> offset = find_neighbour(peaks, taken, best->char_size, reach);
    if (!offset) break;
    zone.lines.push_back({line.axis, line.slope, 1.0 * *offset});
    taken = {std::min(taken.first, *offset), std::max(taken.last, *offset)};
  }
}

}  // namespace

FontSearch mrz_fonts(ImageView image, const mrz_settings_type& settings) {
  FontSearch fonts;
  fonts.first = {.slot = char_slot::kOcrbDetector, .capacity = settings.mrz_max_num_char};
  fonts.second = {.slot = char_slot::kChevronDetector, .capacity = settings.mrz_max_num_char};
  // A shorter side of 1500 pixels gives 10, one of 900 gives the minimum of 7.
  fonts.min_side = std::max(7, std::min(image.width(), image.height()) / 150);
  return fonts;
}

MrzThresholds thresholds_below_background(MrzThresholds thresholds) {
  // The highest threshold gives way if the fixed one is not there yet: 40, 60 and 90 become 32, 40
  // and 60.
  if (std::ranges::count(thresholds, kBelowBackground) == 0) {
    *std::ranges::max_element(thresholds) = kBelowBackground;
  }
  std::ranges::sort(thresholds);
  return thresholds;
}

Status locate_mrz_lines(CandidateFinder& finder, const MrzThresholds& thresholds, int min_chars,
                        ZoneLocation& zone) {
  zone = {};
  // A bitonal image has no grey levels for a threshold to choose between, so one try is enough.
  const int tries = finder.image().is_bitonal() ? 1 : count_of(thresholds);
  DirectionVotes votes;
  // The boxes that each threshold added, and the threshold. The one that succeeds counts for none.
  std::array<std::pair<int, uint8_t>, MrzThresholds().size()> yields;
  for (int i = 0; i < count_of(thresholds); ++i) yields[i] = {0, thresholds[i]};

  for (int i = 0, boxes_before = 0; i < tries; ++i) {
    EQPX_TRY(finder.search_at(thresholds[i]));
    const int chars = count_of(finder.first());
    if (chars >= kBoxesForEarlySearch || (i == tries - 1 && chars >= min_chars)) {
      votes.add_new(finder.first());
      find_lines(finder, votes.direction(), min_chars, zone);
      // Leaves before the yield is recorded, so the successful threshold keeps 0, like those not
      // tried.
      if (!zone.lines.empty()) break;
    }
    const int boxes = chars + count_of(finder.second());
    yields[i].first = boxes - std::exchange(boxes_before, boxes);
  }
  // Largest yield first and, among equals, the higher threshold. Totals of 50 and then 130 boxes
  // are yields of 50 and 80, so the second threshold would lead.
  std::ranges::sort(yields, std::greater());
  for (int i = 0; i < count_of(yields); ++i) zone.next_thresholds[i] = yields[i].second;
  return Status::kOk;
}

}  // namespace eqpx::codeline
