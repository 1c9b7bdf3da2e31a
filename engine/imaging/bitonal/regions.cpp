/*
 * Groups the runs of one colour into connected regions. One pass over the runs puts each into the
 * set of a run it touches in the row above, or starts a set, and merges sets where it touches
 * several; the sets are then read out as regions with box and pixel count. This relies on the runs
 * being sorted by row and, within a row, from left to right.
 */
#include "engine/imaging/bitonal/regions.h"

#include <algorithm>

namespace eqpx {
namespace {

constexpr int kNoRun = -1;

// Disjoint sets of runs, each a chain whose order becomes the order of the region's runs.
class RunSets {
 public:
  struct Set {
    int parent;  // Itself, unless the set has been appended to another.
    int head;
    int tail;
    int size;
  };

  explicit RunSets(int run_count) : set_of_(run_count), previous_(run_count) {}

  void start_set(int run) {
    set_of_[run] = count_of(sets_);
    previous_[run] = kNoRun;
    sets_.push_back({set_of_[run], run, run, 1});
  }

  void append_to_set_of(int member, int run) {
    Set& set = sets_[set_of_[run] = root_of(member)];
    previous_[run] = set.tail;
    set.tail = run;
    ++set.size;
  }

  // The smaller set goes behind the larger; of equals, that of `run` comes first.
  void join(int run, int other_run) {
    int front = root_of(run);
    int back = root_of(other_run);
    if (front == back) return;
    if (sets_[back].size > sets_[front].size) std::swap(front, back);
    // Linking one head is enough to join two chains: 0, 1, 4 and 2, 3 become 0, 1, 4, 2, 3. From
    // here on only the front set's head, tail and size count.
    previous_[sets_[back].head] = sets_[front].tail;
    sets_[front].tail = sets_[back].tail;
    sets_[front].size += sets_[back].size;
    sets_[back].parent = front;
  }

  int previous(int run) const { return previous_[run]; }

  Vector<Set> by_latest_tail() const {
    Vector<Set> whole;
    for (int i = count_of(sets_) - 1; i >= 0; --i) {
      if (sets_[i].parent == i) whole.push_back(sets_[i]);
    }
    std::ranges::sort(whole, std::greater(), &Set::tail);
    return whole;
  }

 private:
  // Runs keep their first set number, so the root is found through the parents; each step links a
  // set to its grandparent to shorten later searches.
  int root_of(int run) {
    int set = set_of_[run];
    while (sets_[set].parent != set) set = sets_[set].parent = sets_[sets_[set].parent].parent;
    return set;
  }

  Vector<int> set_of_;
  Vector<int> previous_;
  Vector<Set> sets_;
};

RunSets connect_runs(std::span<const run_type> runs, int reach) {
  RunSets sets(count_of(runs));
  int above = 0;  // The first run that the current run, or any later one, may still touch.
  for (int current = 0; current < count_of(runs); ++current) {
    const run_type run = runs[current];
    // Stops at `current` at the latest, as neither condition holds for a run in its own row.
    while (runs[above].row < run.row - 1 ||
           (runs[above].row < run.row && runs[above].last + reach < run.first)) {
      ++above;
    }
    // With reach 1 a run over columns 5 to 8 touches one that ends at 4 or starts at 9; with reach
    // 0 it touches neither.
    const auto touches = [&](int candidate) {
      return runs[candidate].row < run.row && runs[candidate].first <= run.last + reach;
    };
    if (!touches(above)) {
      sets.start_set(current);
      continue;
    }
    // The last run touched stays `above`, as the next run may touch it too.
    sets.append_to_set_of(above, current);
    while (touches(above + 1)) sets.join(current, ++above);
  }
  return sets;
}

}  // namespace

region_list_type build_region_list(const run_list_type& runs, Connectivity connectivity,
                                   int max_regions, int first_index) {
  const RunSets sets = connect_runs(runs.runs, connectivity == Connectivity::kEight ? 1 : 0);
  const Vector<RunSets::Set> chains = sets.by_latest_tail();
  region_list_type regions(std::clamp(max_regions, 0, count_of(chains)));
  for (int i = 0; i < count_of(regions); ++i) {
    region_type& region = regions[i];
    region.index = first_index + i;
    region.runs.resize(chains[i].size);
    Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // The chain is walked from tail to head. The set's size is the chain's length, so the walk
    // ends just as `previous` gives kNoRun.
    int member = chains[i].tail;
    for (run_type& run : region.runs) {
      run = runs.runs[member];
      box = box.united_with({run.first, run.row, run.last, run.row});
      region.pixel_count += run.length();
      member = sets.previous(member);
    }
    static_cast<Rect&>(region) = box;
  }
  return regions;
}

Status find_connected_regions(ImageView image, region_list_type& regions, RunColor color,
                              Connectivity connectivity) {
  run_list_type runs;
  EQPX_TRY(bitonal_find_regions(image, runs, color));
  regions = build_region_list(runs, connectivity);
  return Status::kOk;
}

}  // namespace eqpx
