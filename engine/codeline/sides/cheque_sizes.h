// The standard sizes of cheques, in inches. A height or width of 0 or less is not known.
#pragma once

#include <array>

namespace eqpx::sidesearch {

struct ChequeSize {
  double height = 0;
  double width = 0;

  bool is_known() const { return height > 0 && width > 0; }
  bool operator==(const ChequeSize&) const = default;
};

inline constexpr std::array kChequeWidths = {6.0, 7.25, 8.25, 8.5};

// Moves a height or width that lies within 0.1 inch of a standard one onto it.
ChequeSize snap_cheque_size(ChequeSize size);

// `known` if it is complete; else, of the standard sizes that agree with it, the one whose height
// over width is nearest to `ratio`.
ChequeSize match_cheque_size(ChequeSize known, double ratio);

}  // namespace eqpx::sidesearch
