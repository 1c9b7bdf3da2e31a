/*
 * Works out which document formats a zone can belong to, filtering a fixed list by line count,
 * line length and first letter, then by the size expected. The expected size in the record is both
 * read and rewritten on the way.
 */
#include "engine/codeline/sides/mrz_formats.h"

#include <algorithm>

namespace eqpx::sidesearch {
namespace {

constexpr double kSizeToleranceInches = 0.05;

// Zero, a negative value or NaN means that nothing is expected, and admits every format.
bool admits(double expected, double standard) {
  return !(expected > 0) || (expected >= standard - kSizeToleranceInches &&
                             expected <= standard + kSizeToleranceInches);
}

// An expected size that no format has is forgotten.
void keep_expected_size(Vector<MrzFormat>& formats, double& height, double& width) {
  const auto is_expected = [&](const MrzFormat& format) {
    return admits(height, format.height) && admits(width, format.width);
  };
  const auto match = std::ranges::find_if(formats, is_expected);
  const bool is_standard = match != formats.end();
  height = is_standard && height > 0 ? match->height : 0;
  width = is_standard && width > 0 ? match->width : 0;
  // The test refers to height and width as just rewritten. If nothing matched, both are 0 and no
  // format is erased; a height of 3.5 has become 3.46.
  std::erase_if(formats, [&](const MrzFormat& format) { return !is_expected(format); });
}

}  // namespace

Vector<MrzFormat> narrow_down_formats(mrz_info_type& info) {
  const std::string_view first_line = text_in(info.lines[0].text);
  Vector<MrzFormat> formats;
  for (const MrzFormat& format : {kThreeLineCard, kTwoLineCard, kPassport, kLongVisa, kShortVisa}) {
    // The length test comes before the first letter is read, so the line cannot be empty there.
    // With two lines of 44, a P keeps the passport and drops the long visa; a V does the reverse.
    if (format.line_count == info.line_count && format.line_length == count_of(first_line) &&
        format.foreign_letters.find(first_line[0]) == std::string_view::npos) {
      formats.push_back(format);
    }
  }
  keep_expected_size(formats, info.document_height, info.document_width);
  if (!formats.empty() && text_in(info.document_kind) == kFrenchIdCard) formats = {kTwoLineCard};
  if (formats.size() == 1) {
    info.document_height = formats[0].height;
    info.document_width = formats[0].width;
  }
  return formats;
}

}  // namespace eqpx::sidesearch
