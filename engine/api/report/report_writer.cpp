/*
 * Shortens the span over the host's unused text with each piece appended, and lets the first
 * failed status block all later pieces.
 */
#include "engine/api/report/report_writer.h"

#include <algorithm>
#include <cstdarg>

namespace eqpx {

ReportBuffer::ReportBuffer(char* text, int capacity) : rest_(text, std::max(capacity, 0)) {
  // Without a terminator within the capacity, the span is empty.
  rest_ = {std::ranges::find(rest_, '\0'), rest_.end()};
}

void ReportBuffer::append(std::string_view piece) {
  if (!failed(status_)) status_ = append_text_bounded(rest_, piece);
  if (!failed(status_)) rest_ = rest_.subspan(piece.size());
}

void ReportBuffer::print(const char* format, ...) {
  String piece;
  va_list arguments;
  va_start(arguments, format);
  append_formatted(piece, format, arguments);
  va_end(arguments);
  append(piece);
}

}  // namespace eqpx
