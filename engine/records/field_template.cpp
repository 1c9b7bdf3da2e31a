#include "engine/records/field_template.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace eqpx {
namespace {

// All items must have the form of the first.
bool is_well_formed(std::string_view alternative) {
  const std::string_view form = alternative.starts_with(kRunItem) ? kRunItem : kPositionItem;
  do {
    if (!alternative.starts_with(form)) return false;
    alternative.remove_prefix(form.size());
    const size_t end = find_class_end(alternative);
    if (end == alternative.npos) return false;
    alternative.remove_prefix(end + 1);
  } while (!alternative.empty());
  return true;
}

}  // namespace

size_t find_class_end(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ']') return i;
    if (text[i] == '`') ++i;
  }
  return text.npos;
}

std::string_view take_template_alternative(std::string_view& rest) {
  const size_t separator = std::min(rest.find(";1:1["), rest.find(";1:9999["));
  const std::string_view alternative = rest.substr(0, separator);
  rest.remove_prefix(separator == rest.npos ? rest.size() : separator + 1);
  return alternative;
}

Status parse_field_template(std::string_view text) {
  while (!text.empty()) {
    if (!is_well_formed(take_template_alternative(text))) return Status::kBadFieldTemplate;
  }
  return Status::kOk;
}

int field_template_min_length(std::string_view text) {
  if (text.starts_with(kRunItem)) return 1;
  int fewest = INT_MAX;
  int items = 0;
  for (; !text.empty(); text.remove_prefix(1)) {
    if (text.starts_with(kPositionItem)) ++items;
    if (text.starts_with(';')) fewest = std::min(fewest, std::exchange(items, 0));
  }
  return std::min(fewest, items);
}

}  // namespace eqpx
