/*
 * Turns the text lines of a JSON report into an XML document, built as a list of strings. The
 * lines are parsed and filtered once, then walked twice: first for the words, then for the
 * labelled lines. Buffer and file output share this list and write what it holds even after a
 * failure, so a partial document can come with an error status.
 */
#include "engine/api/report/interchange_xml.h"

#include <algorithm>

#include "engine/api/files/byte_io.h"
#include "engine/api/report/glyph_text.h"
#include "engine/api/report/text_lines_reader.h"
#include "engine/api/text_scan.h"
#include "engine/core/geometry.h"

namespace eqpx {
namespace {

constexpr size_t kTextCapacity = 1024;

// A buffer takes or leaves each piece whole.
using Pieces = Vector<String>;

// Escapes the characters in `set`. kMetadataFormat if a text with markup gets near `capacity`.
Status xml_escape_chars(String& text, size_t capacity, std::string_view set) {
  // kMarkup and kEntities are parallel: the position of a character in one selects its entity in
  // the other.
  constexpr std::string_view kMarkup = "&'<>\"";
  constexpr std::string_view kEntities[] = {"&amp;", "&apos;", "&lt;", "&gt;", "&quot;"};
  // The longest entities have 6 characters and replace one.
  constexpr size_t kMaxGrowth = 5;
  // Searching on from at + 1 skips the ampersand just written, so "AT&T" becomes "AT&amp;T" and is
  // not escaped again.
  for (size_t at = text.find_first_of(kMarkup); at != String::npos;
       at = text.find_first_of(kMarkup, at + 1)) {
    if (text.size() >= capacity - kMaxGrowth) return Status::kMetadataFormat;
    if (is_one_of(text[at], set)) text.replace(at, 1, kEntities[kMarkup.find(text[at])]);
  }
  return Status::kOk;
}

// The quote is escaped as well, since the value goes between double quotes. With npos as capacity
// there is no practical limit on length.
Status make_attribute(std::string_view value, String& attribute) {
  attribute = value;
  return xml_escape_chars(attribute, String::npos, "<&\"");
}

// Inside the image and, where the image allows, more than one pixel long.
Interval clamp_span(double first, double last, int extent) {
  const double limit = extent - 1.0;
  // The comparison is false for NaN too, which therefore becomes 0.
  const auto inside = [&](double at) { return at > 0 ? std::min(at, limit) : 0; };
  first = inside(first);
  // Adding 1 keeps the ends apart after truncation: 10.2 to 10.9 becomes 10.2 to 11.2, and so 10
  // to 11. It also repairs a span whose ends are swapped.
  last = std::min(std::max(inside(last), first + 1), limit);
  // Only at the far edge: in an extent of 100, 99 to 120 is clamped to 99 and 99, and then widened
  // to 98 and 99. An extent of 1 stays at 0 and 0.
  if (last == first) first = std::max(first - 1, 0.0);
  return {numeric::truncate(first), numeric::truncate(last)};
}

struct Content {
  String text;
  String rectangle;
};

// The offset of `span` counts bytes of both the text and the marks and must not lie past the end
// of either, since substr throws there. The text is cut to fit kTextCapacity before it is escaped.
Status zepl_prepare_text_and_rect(const InterchangePage& page, const text_line_type& line,
                                  const text_word_type& span, Content& content) {
  const auto part = [&](std::string_view all) {
    return all.substr(span.text_offset, span.text_length);
  };
  content.text =
      glyph_text_to_utf8(part(line.text), part(line.char_marks), kTextCapacity, Escaping::kNone);
  // Control codes give no UTF-8, so a span of nothing else ends up here.
  if (content.text.empty()) content.text = "0";
  const Interval x = clamp_span(span.corners.top_left.x, span.corners.bottom_right.x, page.width);
  const Interval y = clamp_span(span.corners.top_left.y, span.corners.bottom_right.y, page.height);
  content.rectangle = format_text("[%d,%d-%d,%d]", x.first, y.first, x.last, y.last);
  return xml_escape_chars(content.text, kTextCapacity, "<&");
}

// Ids run on across lines. A line without words adds no element.
Status add_elements(const InterchangePage& page, const Vector<text_line_type>& lines,
                    Pieces& pieces) {
  int id = 0;
  for (const text_line_type& line : lines) {
    for (const text_word_type& word : line.words) {
      Content content;
      EQPX_TRY(zepl_prepare_text_and_rect(page, line, word, content));
      pieces.push_back(format_text("<Elm id=\"%d\" pg=\"0\" rt=\"%s\">%s</Elm>\n", id++,
                                   content.rectangle.c_str(), content.text.c_str()));
    }
  }
  return Status::kOk;
}

Status add_fields(const InterchangePage& page, const Vector<text_line_type>& lines,
                  Pieces& pieces) {
  int id = 0;
  for (const text_line_type& line : lines) {
    // Skipped before the id is used, so field ids have no gaps.
    if (line.label.empty()) continue;
    Content content;
    String label;
    // The whole line is passed as if it were one word, from offset 0 to the end of its text.
    EQPX_TRY(
        zepl_prepare_text_and_rect(page, line, {line.corners, 0, count_of(line.text)}, content));
    EQPX_TRY(make_attribute(line.label, label));
    pieces.push_back(
        format_text("<Fld id=\"%d\" pg=\"0\" rt=\"%s\" lb=\"%s\" cf=\"@@@@H@CO\">%s</Fld>\n", id++,
                    content.rectangle.c_str(), label.c_str(), content.text.c_str()));
  }
  return Status::kOk;
}

// After a failure `pieces` holds what came before it.
Status zepl_write_document(const InterchangePage& page, Pieces& pieces) {
  text_line_list_type list;
  std::string_view report = page.report;
  EQPX_TRY(read_text_lines_json(report, list));
  // Lines of unknown kind are dropped whatever the flags say. Each kind other than hand print
  // counts as machine print.
  std::erase_if(list.lines, [&](const text_line_type& line) {
    if (line.kind == LineKind::kUnknown) return true;
    return line.kind == LineKind::kHandPrint ? !page.hand_print : !page.machine_print;
  });
  String image_name;
  // Only backslashes separate folders here: "C:\scans\a.tif" gives "a.tif", and a name without one
  // is used whole.
  EQPX_TRY(make_attribute(after_last(page.image_name, "\\").value_or(page.image_name), image_name));

  // Filled only after the report is parsed, so malformed text lines leave `pieces` empty.
  pieces = {
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n",
      "<Document npages=\"1\" version=\"2\" encrypted=\"false\">\n",
      format_text("<Pages>\n<Pag id=\"0\" wd=\"%d\" ht=\"%d\"><Img vs=\"0\" im=\"%s\"/></Pag>\n"
                  "</Pages>\n",
                  page.width, page.height, image_name.c_str()),
      "<Metadata>\n</Metadata>\n", "<Elements>\n"};
  EQPX_TRY(add_elements(page, list.lines, pieces));
  pieces.insert(pieces.end(), {"</Elements>\n", "<Fields>\n"});
  EQPX_TRY(add_fields(page, list.lines, pieces));
  pieces.insert(pieces.end(), {"</Fields>\n", "<Tables>\n", "</Tables>\n", "</Document>\n"});
  return Status::kOk;
}

}  // namespace

Status zepl_write_to_buffer(const InterchangePage& page, std::span<char> buffer, int& length) {
  Pieces pieces;
  Status status = zepl_write_document(page, pieces);
  length = 0;
  for (const String& piece : pieces) {
    // A piece that does not fit is left out, but the loop goes on, so shorter pieces after it may
    // still be written. Overflow replaces an earlier failure as the status.
    if (failed(append_text_bounded(buffer.subspan(length), piece))) {
      status = Status::kMetadataOverflow;
    } else {
      length += count_of(piece);
    }
  }
  return status;
}

Status zepl_write_to_file(const InterchangePage& page, const char* path) {
  ByteSink file(path);
  if (!file.open()) return Status::kFileOpen;
  Pieces pieces;
  const Status status = zepl_write_document(page, pieces);
  for (const String& piece : pieces) file.write(bytes_of(piece));
  // A failure of the document takes precedence over one from closing the file.
  return failed(status) ? status : file.close();
}

Status zepl_write_beside_image(const InterchangePage& page) {
  String path(page.image_name);
  const size_t last_mark = path.find_last_of("./\\");
  // The last mark must be a dot, or the dot belongs to a folder: "a.tif" becomes "a.zepl", but
  // "v1.2\page" becomes "v1.2\page.zepl".
  if (last_mark != String::npos && path[last_mark] == '.') path.resize(last_mark);
  return zepl_write_to_file(page, (path + ".zepl").c_str());
}

}  // namespace eqpx
