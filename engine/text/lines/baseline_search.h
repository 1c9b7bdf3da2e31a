// Builds the cores of horizontal lines from large components that share a baseline.
#pragma once

#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// Hands out each component to one line at most.
class BaselineSearch {
 public:
  // A line of at least this many components stands on its own.
  static constexpr int kStrongLineComponents = 3;

  BaselineSearch(const Vector<Component>& components, int dpi,
                 const find_text_settings_type& settings);

  // Keeps components out of all lines; their bottoms still count as baselines.
  template <class Predicate>
  void exclude(Predicate unfit) {
    for (Entry& entry : tall_) entry.taken = unfit(entry);
    for (Entry& entry : low_) entry.taken = unfit(entry);
  }

  // Appends every line of at least `min_components` that the free components form.
  void collect_lines(int min_components, LineList& lines);

  // Gives a line the free components that lie close to it, whatever their baseline.
  void attach_loose_components(LineCandidate& line);

 private:
  struct Entry : Component {
    bool taken = false;
  };
  using Group = Vector<Entry*>;

  void collect_lines_at_baseline(int baseline, int min_components, LineList& lines);
  Group grow_group(Group& pool) const;
  void add_descenders(int below_row, LineCandidate& line);

  template <class Predicate>
  bool attach_free_components(LineCandidate& line, Predicate fits);

  const find_text_settings_type& settings_;
  int dpi_;
  Vector<Entry> tall_;     // By their bottom rows. Only these found lines.
  Vector<Entry> low_;      // Likewise.
  Vector<int> baselines_;  // The most frequent first.
};

}  // namespace eqpx::textlines
