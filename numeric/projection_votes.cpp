#include "numeric/projection_votes.h"

#include <algorithm>
#include <cmath>

namespace numeric {
namespace {

constexpr int kSpareBins = 10;

// Sets `voters` where the row has a black pixel `shift` columns on.
void mark_black(const uint8_t* row, int shift, Interval columns, uint8_t* voters) {
  for (int x = columns.first; x <= columns.last; ++x) voters[x] |= row[x + shift] == 0;
}

// Without the library call that std::floor costs on a baseline processor.
int floor_of(double x) {
  const int whole = static_cast<int>(x);
  return whole - (x < whole);
}

}  // namespace

BinRange BinRange::for_angles(int count, double angle_min, double angle_max, int length) {
  const auto rise = [&](double angle) {
    return truncate(-std::tan(radians(angle)) * (length - 1));
  };
  return {count, std::min({0, rise(angle_min), rise(angle_max)}) - kSpareBins};
}

ProjectionVotes::ProjectionVotes(const PixelRows& edges, const CorridorRows& corridor, Axis axis,
                                 int margin, BinRange bins)
    : bins_(bins) {
  if (axis == Axis::kVertical) {
    collect_in_rows(edges, corridor, margin);
  } else {
    collect_in_columns(edges, corridor, margin);
  }
  if (begins_.empty()) return;
  const auto [first, last] = std::ranges::minmax(begins_, {}, &StretchEnd::along);
  along_ = {first.along, last.along};
  across_ = {std::ranges::min(begins_, {}, &StretchEnd::across).across,
             std::ranges::max(ends_, {}, &StretchEnd::across).across - 1};
  shifts_.resize(along_.last + 1);
}

void ProjectionVotes::collect_in_rows(const PixelRows& edges, const CorridorRows& corridor,
                                      int margin) {
  std::vector<uint8_t> voters(edges.width);
  for (int y = 0; y < edges.height(); ++y) {
    const Interval span = corridor.columns(y, edges.width);
    const Interval columns = {span.first + margin, span.last - margin - 1};
    if (columns.empty()) continue;
    std::fill_n(voters.begin() + columns.first, columns.length() + 1, 0);
    for (int dx = -margin; dx <= margin; ++dx)
      mark_black(edges.rows[y], dx, columns, voters.data());
    uint8_t previous = 0;
    for (int x = columns.first; x <= columns.last + 1; previous = voters[x++]) {
      if (voters[x] != previous) (previous ? ends_ : begins_).push_back({y, x});
    }
  }
}

void ProjectionVotes::collect_in_columns(const PixelRows& edges, const CorridorRows& corridor,
                                         int margin) {
  std::vector<uint8_t> voters(edges.width);
  std::vector<uint8_t> above(edges.width);
  const int end = edges.height() - margin - 1;
  for (int y = margin; y <= end; ++y, voters.swap(above)) {
    std::ranges::fill(voters, 0);
    const Interval columns = y < end ? corridor.columns(y, edges.width) : Interval{};
    for (int dy = -margin; dy <= margin; ++dy) {
      mark_black(edges.rows[y + dy], 0, columns, voters.data());
    }
    if (voters == above) continue;
    for (int x = 0; x < edges.width; ++x) {
      if (voters[x] != above[x]) (above[x] ? ends_ : begins_).push_back({x, y});
    }
  }
}

bool ProjectionVotes::project(double slope) {
  if (begins_.empty()) return true;
  const double first_drift = -slope * along_.first;
  const double last_drift = -slope * along_.last;
  const double lowest = std::min(first_drift, last_drift) - bins_.offset;
  const double highest = std::max(first_drift, last_drift) - bins_.offset;
  if (!(lowest + across_.last > -1 && highest + across_.first < bins_.count)) return false;

  const int least_shift = floor_of(std::min(first_drift, last_drift));
  const int shift_range = floor_of(std::max(first_drift, last_drift)) - least_shift;
  first_bin_ = across_.first + least_shift - bins_.offset;
  const int origin = least_shift + across_.first;
  for (int position = along_.first, last = along_.last; position <= last; ++position) {
    shifts_[position] = floor_of(-slope * position) - origin;
  }

  // The running sum of the stretches' ends is the number of voters on each line.
  votes_.assign(across_.length() + shift_range + 1, 0);
  int* const votes = votes_.data();
  const int* const shifts = shifts_.data();
  for (const StretchEnd begin : begins_) ++votes[begin.across + shifts[begin.along]];
  for (const StretchEnd end : ends_) --votes[end.across + shifts[end.along]];
  int voters = 0;
  int most = 0;
  for (int& bin : votes_) {
    const int on_previous_line = voters;
    voters += bin;
    bin = voters + on_previous_line;
    most = std::max(most, bin);
  }
  most_ = most;

  occupied_ = {first_bin_, first_bin_ + static_cast<int>(votes_.size()) - 1};
  while (at(occupied_.first) == 0) ++occupied_.first;
  while (at(occupied_.last) == 0) --occupied_.last;
  return occupied_.first >= 0 && occupied_.last < bins_.count;
}

}  // namespace numeric
