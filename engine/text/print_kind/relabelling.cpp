#include "engine/text/print_kind/relabelling.h"

#include <optional>
#include <utility>

namespace eqpx::printkind {
namespace {

using enum PrintCode;
using enum Side;

constexpr int kMaxSweeps = 100;  // Two rules can undo each other for ever.
constexpr int kMaxChainLength = 98;
constexpr int kHalfOverlap = 50;  // Percent.

// A set of codes.
struct Codes {
  constexpr Codes(std::initializer_list<PrintCode> codes) {
    for (PrintCode code : codes) bits |= 1u << static_cast<int>(code);
  }
  constexpr Codes with(PrintCode code) const {
    Codes more = {code};
    more.bits |= bits;
    return more;
  }
  constexpr bool has(PrintCode code) const { return bits >> static_cast<int>(code) & 1; }

  unsigned bits = 0;
};

constexpr Codes kWeak = {kUnclassified, kOddDensity, kElongated};

// A place in the web of neighbours. Every link leads somewhere, if only to a place that is absent
// and has no kind, so a rule can follow several and ask afterwards.
class Node {
 public:
  Node(const PrintComponents& all, int index) : all_(&all), index_(index) {}

  explicit operator bool() const { return index_ != kNoComponent; }
  int index() const { return index_; }
  Node next(Side side) const { return {*all_, *this ? get().nearest[side].index : kNoComponent}; }
  Node second(Side side) const { return {*all_, *this ? get().second[side].index : kNoComponent}; }
  bool ends_at(Side side) const { return !next(side) && !second(side); }

  bool is(Codes codes) const { return *this && codes.has(get().code); }
  // Hand or machine print, if it is either.
  std::optional<PrintCode> kind() const {
    return *this && is_print(get().code) ? std::optional(get().code) : std::nullopt;
  }

  // These are for nodes that are present.
  const print_component_type& get() const { return (*all_)[index_]; }
  int extent(Axis axis) const { return get().box().along(axis).length(); }
  int height() const { return extent(Axis::kVertical); }
  bool lines_up_with(Side side) const { return get().nearest[side].overlap_percent > kHalfOverlap; }

 private:
  const PrintComponents* all_;
  int index_;
};

// The kind of two nodes that agree.
std::optional<PrintCode> common_kind(Node a, Node b) {
  return a.kind() == b.kind() ? a.kind() : std::nullopt;
}

// Each rule judges all components by the codes from before its pass, and says if it changed any.
class Relabeller {
 public:
  explicit Relabeller(PrintComponents& components) : components_(components) {
    for (const print_component_type& component : components) pending_.push_back(component.code);
  }

  // Between two of one kind, unless it is `max_height_ratio` times as tall as either.
  bool relabel_between_pair(Codes codes, int max_height_ratio) {
    return pass(codes, [&](Node c) {
      const Node left = c.next(kLeft);
      const Node right = c.next(kRight);
      if (common_kind(left, right) && left.index() != right.index() && c.lines_up_with(kLeft) &&
          c.lines_up_with(kRight) &&
          c.height() < max_height_ratio * std::min(left.height(), right.height())) {
        give(left.kind(), {c});
      }
    });
  }

  // At the end of a line, after one of a kind or, if `needs_two`, after two. Whatever lies farther
  // off on the open side must agree.
  bool relabel_line_end(Codes codes, bool needs_two) {
    return pass(codes, [&](Node c) {
      for (Side open : {kLeft, kRight}) {
        const Node inner = c.next(opposite(open));
        if (c.next(open) || (c.second(open) && !common_kind(inner, c.second(open)))) continue;
        give(needs_two ? common_kind(inner, inner.next(opposite(open))) : inner.kind(), {c});
      }
    });
  }

  // Two in a row between two of another kind, one of which has a third beside it.
  bool relabel_framed_pair(Codes codes) {
    return until_stable(codes, [&](Node c) {
      const Node partner = c.next(kRight);
      const Node left = c.next(kLeft);
      const Node right = partner.next(kRight);
      const auto kind = common_kind(left, right);
      if (partner.is(codes) && kind != c.kind() && kind != partner.kind() &&
          (common_kind(left, left.next(kLeft)) || common_kind(right, right.next(kRight)))) {
        give(kind, {c, partner});
      }
    });
  }

  // The last two of a line, after three of the other kind.
  bool relabel_end_pair_after_run(PrintCode code) {
    return pass({code}, [&](Node c) {
      const Side end = c.next(kLeft).is({code}) ? kLeft : kRight;
      const Side back = opposite(end);
      const Node last = c.next(end);
      const Node run = c.next(back);
      if (last.is({code}) && last.ends_at(end) && !run.is({code}) &&
          common_kind(run, run.next(back))) {
        give(common_kind(run, run.next(back).next(back)), {c, last});
      }
    });
  }

  // Three weak ones between two of a kind.
  bool relabel_triple_in_frame() {
    return pass(kWeak, [&](Node c) {
      if (!c.next(kLeft).is(kWeak) || !c.next(kRight).is(kWeak)) return;
      give(common_kind(c.second(kLeft), c.second(kRight)), {c, c.next(kLeft), c.next(kRight)});
    });
  }

  // All neighbours in its row, or else in its column, are of one kind. With `max_size_percent`
  // only those count that line up with it and of whose size it has less than that.
  bool relabel_by_neighbour_union(Codes codes, std::optional<int> max_size_percent = {}) {
    return until_stable(codes, [&](Node c) {
      const Side before = c.ends_at(kLeft) && c.ends_at(kRight) ? kTop : kLeft;
      const Axis size_axis = axis_of(before);
      Codes seen = {};
      for (Side side : {before, opposite(before)}) {
        for (const Neighbour& link : {c.get().nearest[side], c.get().second[side]}) {
          if (!link) continue;
          const Node n(components_, link.index);
          if (!max_size_percent ||
              (link.overlap_percent >= kHalfOverlap &&
               c.extent(size_axis) < *max_size_percent * n.extent(size_axis) / 100)) {
            seen = seen.with(n.get().code);
          }
        }
      }
      for (PrintCode kind : {kHand, kMachine}) {
        if (seen.bits == Codes{kind}.bits) give(kind, {c});
      }
    });
  }

  // Nothing of its size beside it, but on either side one of a kind that is twice as large.
  bool relabel_isolated_small(PrintCode code) {
    return pass({code}, [&](Node c) {
      const auto is_isolated = [&](Side side) {
        return !c.next(side) && !c.next(opposite(side)) && c.second(side) &&
               c.second(opposite(side));
      };
      const Side side = is_isolated(kLeft) ? kLeft : kTop;
      if (!is_isolated(side)) return;
      const Node a = c.second(side);
      const Node b = c.second(opposite(side));
      const Axis axis = axis_of(side);
      if (a.index() != b.index() && std::min(a.extent(axis), b.extent(axis)) > 2 * c.extent(axis)) {
        give(common_kind(a, b), {c});
      }
    });
  }

  enum class Chain { kBetweenPrint, kFromLineStart, kToLineEnd };

  // Rows of small components that adjoin small machine print are machine print too.
  void relabel_small_chains(Chain chain, int max_height) {
    pass(kWeak.with(kGraphic).with(kTooLarge).with(kUnsure).with(kHand), [&](Node c) {
      const Node left = c.next(kLeft);
      const bool opens =
          chain == Chain::kFromLineStart
              ? !left
              : left.is({kMachine}) && left.height() <= max_height && c.lines_up_with(kLeft);
      if (!opens || c.height() > max_height) return;
      const auto length =
          follow_right_chain(c.next(kRight), max_height, chain == Chain::kToLineEnd);
      if (!length) return;
      for (int i = 0; i <= *length; ++i, c = c.next(kRight)) give(kMachine, {c});
    });
  }

 private:
  // How many small components lead from `node` to machine print, or to the line's end if allowed.
  static std::optional<int> follow_right_chain(Node node, int max_height, bool may_end) {
    for (int length = 0; length < kMaxChainLength; ++length, node = node.next(kRight)) {
      if (!node) return may_end ? std::optional(length) : std::nullopt;
      if (node.height() > max_height || (node.next(kRight) && !node.lines_up_with(kRight))) break;
      if (node.is({kMachine})) return length;
    }
    return std::nullopt;
  }

  void give(std::optional<PrintCode> kind, std::initializer_list<Node> nodes) {
    if (!kind) return;
    for (Node node : nodes) pending_[node.index()] = *kind;
  }

  template <class Rule>
  bool pass(Codes codes, Rule rule) {
    for (int i = 0; i < count_of(components_); ++i) {
      if (codes.has(components_[i].code)) rule(Node(components_, i));
    }
    bool changed = false;
    for (int i = 0; i < count_of(components_); ++i) {
      changed |= std::exchange(components_[i].code, pending_[i]) != pending_[i];
    }
    return changed;
  }

  // For rules that never lead back to a code they have replaced.
  template <class Rule>
  bool until_stable(Codes codes, Rule rule) {
    bool changed = false;
    while (pass(codes, rule)) changed = true;
    return changed;
  }

  PrintComponents& components_;
  Vector<PrintCode> pending_;
};

bool sweep(Relabeller& rules) {
  constexpr Codes kDoubtful = kWeak.with(kUnsure);
  bool changed = rules.relabel_between_pair(kWeak, 2);
  changed |= rules.relabel_between_pair({kMachine}, 3);
  changed |= rules.relabel_between_pair({kHand}, 2);
  changed |= rules.relabel_line_end(kWeak, false);
  for (PrintCode kind : {kMachine, kHand}) changed |= rules.relabel_line_end({kind}, true);
  for (Codes codes : {kDoubtful, Codes{kMachine}, Codes{kHand}, kDoubtful.with(kMachine),
                      kDoubtful.with(kHand)}) {
    changed |= rules.relabel_framed_pair(codes);
  }
  for (PrintCode kind : {kMachine, kHand}) changed |= rules.relabel_end_pair_after_run(kind);
  changed |= rules.relabel_triple_in_frame();
  changed |= rules.relabel_by_neighbour_union(kWeak);
  return changed;
}

}  // namespace

void relabel_print_components(int dpi, PrintComponents& components) {
  Relabeller rules(components);
  for (int i = 0; i < kMaxSweeps && sweep(rules); ++i) {
  }
  rules.relabel_triple_in_frame();
  rules.relabel_by_neighbour_union(kWeak);
  rules.relabel_isolated_small(kMachine);
  rules.relabel_isolated_small(kHand);
  rules.relabel_by_neighbour_union({kMachine}, 200);
  rules.relabel_by_neighbour_union({kHand}, 150);

  using enum Relabeller::Chain;
  for (int max_height : {dpi / 8, dpi / 7}) {
    for (auto chain : {kBetweenPrint, kFromLineStart, kToLineEnd}) {
      rules.relabel_small_chains(chain, max_height);
    }
  }
}

}  // namespace eqpx::printkind
