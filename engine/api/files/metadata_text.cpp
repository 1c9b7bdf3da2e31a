/*
 * Collects metadata lines while a file is read, then cuts them to the host's capacity; apart from
 * that, picks camera tokens out of such a text. add_line checks no room itself. take_orientation
 * has to run before finished, which otherwise includes the orientation's line.
 */
#include "engine/api/files/metadata_text.h"

#include <algorithm>
#include <optional>

#include "engine/api/operations/tokens.h"
#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr size_t kMinWorkingCapacity = 5000;

// From the first `label` to the end of its line; none if either is missing.
std::optional<std::string_view> line_value(std::string_view text, std::string_view label) {
  const size_t start = text.find(label);
  // A missing label gives npos, from which find returns npos too, so one test covers both.
  const size_t end = text.find('\n', start);
  if (end == text.npos) return std::nullopt;
  return text.substr(start + label.size(), end - start - label.size());
}

void append_word_token(String& tokens, std::string_view token, std::string_view value) {
  String word;
  for (char c : value) {
    const bool harmless = is_letter(c) || is_digit(c) || is_one_of(c, " .-");
    if (harmless && word.size() < kMaxWordLength) word += c;
  }
  // Between the underscores of its neighbours, a bare name would become a token.
  if (!word.empty() && !is_token('_' + word + '_')) tokens.append(token).append(word);
}

void append_focal_length(String& tokens, std::string_view fraction) {
  int numerator = 0;
  // "50/1" comes out as 50.000; without a slash or a positive denominator there is no token.
  if (!scan_number(fraction, numerator) || !fraction.starts_with('/')) return;
  const int denominator = parse_int(fraction.substr(1));
  if (denominator <= 0) return;
  append_format(tokens, "_CameraFocalLength_%8.3f\n", static_cast<double>(numerator) / denominator);
}

}  // namespace

MetadataText::MetadataText(int capacity)
    : capacity_(std::max(capacity, 0)),
      working_capacity_(std::max(capacity_, kMinWorkingCapacity)) {}

void MetadataText::add_line(std::string_view label, std::string_view value) {
  lines_.append(label).append(value).push_back('\n');
  found_any_ = true;
}

int MetadataText::take_orientation() {
  for (size_t start = 0; start < lines_.size();) {
    // Relies on the newline that add_line puts after each line: without it, npos + 1 would wrap to
    // 0 and the loop would not end.
    const size_t next = lines_.find('\n', start) + 1;
    const std::string_view line = std::string_view(lines_).substr(start, next - start);
    if (line.starts_with(kOrientationLabel)) {
      const int orientation = parse_int(line.substr(kOrientationLabel.size()));
      lines_.erase(start, line.size());
      return orientation;
    }
    start = next;
  }
  return 0;
}

String MetadataText::finished() const {
  if (!found_any_) return {};
  String closing;
  for (std::string_view label : {kMetadataVersionLabel, kUncheckedLabel}) {
    // At capacity 30 the version line's 22 bytes fit, but the second label's 15 more do not, which
    // leaves 7 for lines before the terminating zero.
    if (closing.size() + label.size() + 1 < capacity_) closing.append(label).push_back('\n');
  }
  if (closing.empty()) return {};
  const std::string_view fitting =
      std::string_view(lines_).substr(0, capacity_ - closing.size() - 1);
  // Drops a line cut in the middle; without a newline, npos + 1 is 0 and leaves nothing.
  return String(fitting.substr(0, fitting.rfind('\n') + 1)) + closing;
}

String camera_tokens(std::string_view metadata) {
  String tokens;
  append_word_token(tokens, "_DeviceMake_", line_value(metadata, "Manufacturer: ").value_or(""));
  append_word_token(tokens, "_DeviceModel_", line_value(metadata, "Model: ").value_or(""));
  append_focal_length(tokens, line_value(metadata, "Lens Focal Length: ").value_or(""));
  return tokens;
}

}  // namespace eqpx
