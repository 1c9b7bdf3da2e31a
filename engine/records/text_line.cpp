#include "engine/records/text_line.h"

#include <algorithm>

namespace eqpx {
namespace {

template <typename Action>
void for_each_char_array(text_line_type& line, Action action) {
  action(line.text);
  action(line.char_conf);
  action(line.char_marks);
  action(line.char_mark_conf);
  action(line.char_boxes);
}

}  // namespace

std::string_view line_kind_name(LineKind kind) {
  constexpr std::array<std::string_view, 12> kNames = {"UK", "MP", "MI", "MP", "MP", "MP",
                                                       "MP", "MP", "MP", "MP", "HP", "HP"};
  const auto code = static_cast<std::size_t>(kind);
  return kNames[code < kNames.size() ? code : 0];
}

void text_line_type::resize_text(std::size_t length) {
  for_each_char_array(*this, [&](auto& array) { array.resize(length); });
}

void text_line_type::append_char(char code, double conf, char mark, double mark_conf,
                                 const tetragon_type& box) {
  resize_text(text.size());
  text.push_back(code);
  char_conf.push_back(conf);
  char_marks.push_back(mark);
  char_mark_conf.push_back(mark_conf);
  char_boxes.push_back(box);
}

void text_line_type::erase_chars(std::size_t first, std::size_t count) {
  resize_text(text.size());
  first = std::min(first, text.size());
  count = std::min(count, text.size() - first);
  for_each_char_array(*this, [&](auto& array) {
    array.erase(array.begin() + first, array.begin() + first + count);
  });
}

void text_line_type::clear_text() {
  resize_text(0);
  words.clear();
}

}  // namespace eqpx
