/*
 * Builds lines of writing out of hand-print components, first from their left and right links and
 * then from bounding boxes alone. Linked components become groups; groups are merged when their
 * boxes nest, overlap or adjoin, and small ones go to a large one nearby. Groups hold indices into
 * the component list, so a verdict on a group is written back as the codes of its members. An
 * empty member list marks a group for removal, which shifts the indices of the others, so merges
 * are planned first and carried out together.
 */
#include "engine/text/print_kind/hand_print_groups.h"

#include <climits>
#include <numeric>

namespace eqpx::printkind {
namespace {

using Groups = Vector<HandPrintGroup>;

constexpr int kNoGroup = -1;
constexpr int kMinSharedAreaPercent = 20;
constexpr int kMinSharedRowsPercent = 60;

void absorb(HandPrintGroup& group, const Rect& box, std::span<const int> members) {
  // A group without members has no box yet, so the first box replaces its box instead of being
  // united with it.
  group.box = group.members.empty() ? box : group.box.united_with(box);
  group.members.insert(group.members.end(), members.begin(), members.end());
}

void remove_empty(Groups& groups) {
  std::erase_if(groups, [](const HandPrintGroup& group) { return group.members.empty(); });
}

// `start`, and the hand print that its links lead to on the left and on the right.
Vector<int> walk_line(const PrintComponents& components, int start, Vector<int>& visited_from) {
  Vector<int> chain = {start};
  // The stamp is the start itself, so marks of earlier walks need no clearing; it ends a walk that
  // comes back to a component of this chain.
  visited_from[start] = start;
  for (Side side : {Side::kLeft, Side::kRight}) {
    for (int i = components[start].nearest[side].index;
         i != kNoComponent && components[i].code == PrintCode::kHand && visited_from[i] != start;
         i = components[i].nearest[side].index) {
      visited_from[i] = start;
      chain.push_back(i);
    }
  }
  return chain;
}

// Each chain gets one group, which swallows the groups that its members were in.
Groups chain_neighbours(const PrintComponents& components) {
  Vector<int> group_of(components.size(), kNoGroup);
  Vector<int> visited_from(components.size(), kNoComponent);
  Vector<int> merged_into;
  const auto current_group = [&](int component) {
    // The reference writes the surviving group back, so after a call `group_of` names a root,
    // which the merging below relies on.
    int& group = group_of[component];
    while (group != kNoGroup && merged_into[group] != group) group = merged_into[group];
    return group;
  };
  for (int start = 0; start < count_of(components); ++start) {
    if (components[start].code != PrintCode::kHand) continue;
    const Vector<int> chain = walk_line(components, start, visited_from);
    int target = INT_MAX;
    // kNoGroup is below any group number, so one ungrouped member is enough to open a new group:
    // with groups 0 to 2 in use, members in 0, in 2 and in none give -1, and all move to a new
    // group 3.
    for (int member : chain) target = std::min(target, current_group(member));
    if (target == kNoGroup) merged_into.push_back(target = count_of(merged_into));
    for (int member : chain) {
      if (member != start && group_of[member] != kNoGroup) merged_into[group_of[member]] = target;
      group_of[member] = target;
    }
  }

  Groups groups(merged_into.size());
  for (int i = 0; i < count_of(components); ++i) {
    if (group_of[i] != kNoGroup) absorb(groups[current_group(i)], components[i].box(), {&i, 1});
  }
  remove_empty(groups);
  return groups;
}

// Collects merges, so that all groups of one pass are judged by the boxes that it began with.
class MergePlan {
 public:
  explicit MergePlan(Groups& groups) : groups_(groups), targets_(groups.size()) {
    std::iota(targets_.begin(), targets_.end(), 0);
  }

  // Redirects whatever was bound for `from` as well, so no target is itself merged away: after
  // merge(0, 1), merge(1, 2) turns the targets 1, 1, 2 into 2, 2, 2. A second merge of the same
  // `from` replaces the first.
  void merge(int from, int into) {
    const int target = targets_[into];
    std::ranges::replace(targets_, from, target);
    targets_[from] = target;
  }

  // Returns whether there was anything to do.
  bool carry_out() {
    const size_t before = groups_.size();
    for (int i = 0; i < count_of(groups_); ++i) {
      if (targets_[i] == i) continue;
      absorb(groups_[targets_[i]], groups_[i].box, groups_[i].members);
      groups_[i].members.clear();
    }
    remove_empty(groups_);
    return groups_.size() < before;
  }

 private:
  Groups& groups_;
  Vector<int> targets_;  // Always groups that stay.
};

// Of two boxes that belong together the larger one stays.
template <class Predicate>
bool merge_pairs(Groups& groups, Predicate belong_together) {
  const auto size = [](const Rect& box) { return (box.width() - 1) * (box.height() - 1); };
  MergePlan plan(groups);
  for (int i = 0; i < count_of(groups); ++i) {
    for (int j = i + 1; j < count_of(groups); ++j) {
      const Rect& a = groups[i].box;
      const Rect& b = groups[j].box;
      if (!belong_together(a, b)) continue;
      // Equal boxes contain each other, so the second stays, as it does when sizes tie and neither
      // contains the other.
      const bool first_stays = !b.contains(a) && (a.contains(b) || size(a) > size(b));
      first_stays ? plan.merge(j, i) : plan.merge(i, j);
    }
  }
  return plan.carry_out();
}

// The positions between two intervals.
int gap_between(Interval a, Interval b) {
  return std::max({0, a.first - b.last - 1, b.first - a.last - 1});
}

// Each pass works on the boxes that the one before left. True means that a group has gone, so
// repeating until false must end.
bool merge_close_boxes(Groups& groups, int max_gap) {
  const auto nested = [](const Rect& a, const Rect& b) { return a.contains(b) || b.contains(a); };
  const auto overlapping = [](const Rect& a, const Rect& b) {
    return overlap_strictly(a, b) &&
           a.clipped_to(b).area() * 100 / std::min(a.area(), b.area()) >= kMinSharedAreaPercent;
  };
  const auto adjacent = [&](const Rect& a, const Rect& b) {
    // Counted one short: boxes 20 and 30 rows tall with 13 rows in common give 12 * 100 / 20 = 60,
    // just enough.
    const int shared_rows = a.clipped_to(b).height() - 1;
    return gap_between(a.columns(), b.columns()) < max_gap &&
           shared_rows * 100 / std::min(a.height(), b.height()) >= kMinSharedRowsPercent;
  };
  bool merged = merge_pairs(groups, nested);
  merged |= merge_pairs(groups, overlapping);
  merged |= merge_pairs(groups, adjacent);
  return merged;
}

int shorter_side(const HandPrintGroup& group) {
  return std::min(group.box.width(), group.box.height());
}

// Gives each small group, such as a dot or a bar, to the nearest large one within `reach`.
bool attach_small_boxes(Groups& groups, int small, int reach) {
  MergePlan plan(groups);
  for (int i = 0; i < count_of(groups); ++i) {
    if (shorter_side(groups[i]) >= small) continue;
    const Rect& box = groups[i].box;
    int least = reach;
    int nearest = kNoGroup;
    for (int j = 0; j < count_of(groups); ++j) {
      const int distance = gap_between(box.columns(), groups[j].box.columns()) +
                           gap_between(box.rows(), groups[j].box.rows());
      // A group whose shorter side is exactly `small` neither moves nor receives. The first of
      // several equally near groups wins.
      if (shorter_side(groups[j]) > small && distance < least) least = distance, nearest = j;
    }
    if (nearest != kNoGroup) plan.merge(i, nearest);
  }
  return plan.carry_out();
}

template <class Predicate>
void drop_to_machine_print(Groups& groups, PrintComponents& components, Predicate unlikely) {
  for (HandPrintGroup& group : groups) {
    if (!unlikely(group)) continue;
    for (int member : group.members) components[member].code = PrintCode::kMachine;
    group.members.clear();
  }
  remove_empty(groups);
}

void adopt_enclosed_components(Groups& groups, PrintComponents& components) {
  for (int i = 0; i < count_of(components); ++i) {
    // Relies on the order of PrintCode: kUnclassified to kTooLarge are taken in, while unsure,
    // hand and machine print are left alone.
    if (components[i].code >= PrintCode::kUnsure) continue;
    const auto holder = std::ranges::find_if(groups, [&](const HandPrintGroup& group) {
      return group.box.contains(components[i].box());
    });
    if (holder == groups.end()) continue;
    components[i].code = PrintCode::kHand;
    holder->members.push_back(i);
  }
}

}  // namespace

Groups group_hand_print(int dpi, const mphp_settings_type& settings, PrintComponents& components) {
  Groups groups = chain_neighbours(components);
  const int word_gap = dpi / 2;
  merge_close_boxes(groups, word_gap);
  // At 200 dpi, groups under 25 pixels go to a larger one less than 50 away. A group that has
  // grown may bring others within reach, hence the loop.
  while (attach_small_boxes(groups, dpi / 8, dpi / 4)) {
  }
  // Comes after the attaching, so that a dot or bar that found a larger group is not lost as
  // machine print.
  drop_to_machine_print(groups, components, [&](const HandPrintGroup& group) {
    return shorter_side(group) < dpi / 10;
  });
  while (merge_close_boxes(groups, word_gap)) {
  }

  // Adopted components count towards the ink and the number of members below, and become machine
  // print with the group if it fails.
  adopt_enclosed_components(groups, components);
  drop_to_machine_print(groups, components, [&](const HandPrintGroup& group) {
    int64_t ink = 0;
    for (int member : group.members) ink += components[member].region->pixel_count;
    return ink * 100 / group.box.area() > settings.max_bb_blackness_perc ||
           count_of(group.members) > settings.high_freq_threshold;
  });
  return groups;
}

}  // namespace eqpx::printkind
