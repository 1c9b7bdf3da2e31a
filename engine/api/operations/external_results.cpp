#include "engine/api/operations/external_results.h"

#include <algorithm>
#include <array>

#include "engine/api/operations/tokens.h"
#include "engine/api/report/text_lines_reader.h"
#include "engine/core/geometry.h"

namespace eqpx {
namespace {

constexpr std::string_view kExternalTokens[] = {
    "_ExternalBarcodeFront_",
    "_ExternalBarcodeBack_",
    "_ExternalTextLinesFront_",
    "_ExternalTextLinesBack_",
};

// Hosts number the directions clockwise from 1.
BarcodeDirection map_direction_code(int code) {
  using enum BarcodeDirection;
  constexpr std::array kClockwise = {kLeftToRight, kTopToBottom, kRightToLeft, kBottomToTop};
  return code >= 1 && code <= 4 ? kClockwise[code - 1] : static_cast<BarcodeDirection>(code);
}

std::optional<Side> starting_side(BarcodeDirection direction) {
  if (direction == BarcodeDirection::kLeftToRight) return Side::kLeft;
  if (direction == BarcodeDirection::kRightToLeft) return Side::kRight;
  if (direction == BarcodeDirection::kTopToBottom) return Side::kTop;
  if (direction == BarcodeDirection::kBottomToTop) return Side::kBottom;
  return std::nullopt;
}

void order_corners_by_direction(barcode_type& barcode) {
  const std::optional<Side> start = starting_side(barcode.direction);
  if (!start) return;
  const auto middle = [&](Side side) {
    const auto [from, to] = side_ends(barcode.corners, side);
    return double_point_type{(from.x + to.x) / 2, (from.y + to.y) / 2};
  };
  barcode.start = middle(*start);
  barcode.end = middle(opposite(*start));
}

// Eight coordinates, the symbology, the direction and a length, each with a comma; then the
// payload.
Status external_barcode_parse(std::string_view& value, barcode_list_type& barcodes) {
  const auto field = [&](auto& number) {
    return scan_finite(value, number) && skip_prefix(value, ",");
  };
  barcode_type barcode;
  barcode.present = barcode.parsed = barcode.corners_valid = true;
  for (auto corner : kCorners) {
    double_point_type& point = barcode.corners.*corner;
    if (!field(point.x) || !field(point.y)) return Status::kOperationsString;
  }
  int direction = 0;
  int length = 0;
  if (!field(barcode.type_index) || !field(direction) || !field(length) || length < 0 ||
      length > count_of(value)) {
    return Status::kOperationsString;
  }
  barcode.value = value.substr(0, std::min(length, kMaxBarcodeLength));
  value.remove_prefix(length);
  barcode.direction = map_direction_code(direction);
  order_corners_by_direction(barcode);
  barcodes.push_back(std::move(barcode));
  return count_of(barcodes) < kMaxBarcodes ? Status::kOk : Status::kOperationsString;
}

Status external_text_lines_parse(std::string_view& value, text_line_list_type& list) {
  const size_t known = list.lines.size();
  const Status status = read_text_lines_json(value, list);
  for (text_line_type& line : std::span(list.lines).subspan(known)) line.recognition_skipped = true;
  return status == Status::kNotFound ? Status::kOperationsString : status;
}

}  // namespace

Status split_external_results(std::string_view operations, SplitOperations& split) {
  std::string_view value = operations;
  while (const OptionalText token = seek_token(value, kExternalTokens)) {
    split.commands += operations.substr(0, operations.size() - value.size());
    value.remove_prefix(token->size());
    ExternalResults& side = token->ends_with("Front_") ? split.front : split.back;
    EQPX_TRY(contains(*token, "Barcode") ? external_barcode_parse(value, side.barcodes)
                                         : external_text_lines_parse(value, side.text_lines));
    operations = value;
  }
  split.commands += operations;
  return Status::kOk;
}

}  // namespace eqpx
