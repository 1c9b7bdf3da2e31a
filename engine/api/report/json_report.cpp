// The report as JSON. Readers find values by position, so every literal and number width is fixed.
#include <utility>

#include "engine/api/report/glyph_text.h"
#include "engine/api/report/side_facts.h"
#include "engine/records/network_slots.h"

namespace eqpx {
namespace {

// Applies to templates only; recognised text is written without a limit.
constexpr size_t kTemplateCapacity = 2046;

const char* json_bool(bool value) { return value ? "true" : "false"; }

String json_escaped(std::string_view text) {
  constexpr std::string_view kSpecial = "\"\\\n\r\t";
  constexpr std::string_view kLetters = "\"\\nrt";
  String escaped;
  for (char c : text) {
    // kSpecial and kLetters are parallel, so the position found selects the letter after the
    // backslash.
    if (const size_t special = kSpecial.find(c); special != kSpecial.npos) {
      // The cast is needed where char is signed: without it, the bytes of UTF-8 sequences would
      // count as control codes.
      escaped += {'\\', kLetters[special]};
    } else if (static_cast<uint8_t>(c) < ' ') {
      append_format(escaped, "\\u%04x", c);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Rounds to whole pixels, so 123.6 is shown as 124. Ends with a comma and a space, so callers must
// print another member after it.
String corner_members(const tetragon_type& t) {
  return format_text(
      "\"TLx\": %4.0f, \"TLy\": %4.0f, \"TRx\": %4.0f, \"TRy\": %4.0f, "
      "\"BLx\": %4.0f, \"BLy\": %4.0f, \"BRx\": %4.0f, \"BRy\": %4.0f, ",
      t.top_left.x, t.top_left.y, t.top_right.x, t.top_right.y, t.bottom_left.x, t.bottom_left.y,
      t.bottom_right.x, t.bottom_right.y);
}

// A stretch of a line's text as the report shows it.
struct Shown {
  // Counts codes that are written, not bytes of `utf8`: an accented letter or an escaped quote is
  // one character.
  int length = 0;  // In characters.
  String utf8;
};

Shown show(const text_line_type& line, size_t first, size_t count) {
  const auto part = [&](std::string_view all) {
    // Clamping `first` keeps substr from throwing when the marks are shorter than the text.
    // Characters without marks are then written plain.
    return all.substr(std::min(first, all.size()), count);
  };
  const std::string_view codes = part(line.text);
  return {static_cast<int>(std::ranges::count_if(codes, is_written_glyph)),
          glyph_text_to_utf8(codes, part(line.char_marks), SIZE_MAX, Escaping::kJson)};
}

// The networks from the security code's on have no name in a report.
String recognition_system_name(int slot) {
  constexpr int kNamedSlots = 28;
  // Any other slot, negative ones included, gives an empty name instead of reading outside the
  // table.
  return slot >= 0 && slot < kNamedSlots ? String(char_network_names[slot]) : String();
}

// Writes one side of the report, as a series of sections that share `separator_`. Each section
// opens with open_section, which puts the comma before it, and ends without a comma or line break
// of its own. The writer keeps references to the request, side and buffer, so they must outlive
// it, and one object serves for a single call of write.
class JsonSideWriter {
 public:
  JsonSideWriter(SettingsStore& store, const ReportRequest& request, const ReportSide& side,
                 ReportBuffer& out)
      : facts_(store, side), request_(request), side_(side), out_(out) {}

  Status write() {
    const report_flags& flags = request_.flags;
    out_.print("\"%s Side\":\n\t{\n", side_.is_front() ? "Front" : "Back");
    write_image_attributes("Input Image Attributes", side_.input);
    write_image_attributes("Output Image Attributes", side_.output);
    // Must stay ahead of barcodes, text lines and graphic lines. They use the same corner keys,
    // and read_corners_from_json_report takes the first ones in the report.
    EQPX_TRY(write_page_detection());
    if (const auto health = facts_.health()) write_health(*health);
    write_verdicts();
    if (flags.barcodes) EQPX_TRY(write_barcodes());
    // Any one of these flags brings in the same section, with all the lines that `facts_` returns.
    if (flags.machine_print || flags.hand_print || flags.micr || flags.mrz) {
      EQPX_TRY(write_text_lines());
    }
    if (flags.graphic_lines) EQPX_TRY(write_graphic_lines());
    if (const auto timing = facts_.timing_text()) {
      open_section("Timer");
      // The length is that of the text before escaping, so it can be less than the number of
      // characters between the quotes.
      out_.print("\t\t\"Timer Data Length\": %d,\n\t\t\"Timer Data\": \"%s\"\n\t\t}",
                 count_of(*timing), json_escaped(*timing).c_str());
    }
    out_.append("\n\t}");
    // The print calls are not checked one by one; the buffer's status stands for them all.
    return out_.status();
  }

 private:
  void open_section(const char* name) {
    // exchange returns the old separator and stores the new one: nothing before the first section,
    // a comma and a line break before each later one.
    out_.print("%s\t\"%s\":\n\t\t{\n", std::exchange(separator_, ",\n"), name);
  }

  // A section of a count and an array.
  template <class Items, class WriteItem>
  void write_list(const char* section, const char* array, const Items& items,
                  WriteItem write_item) {
    open_section(section);
    // An empty list is closed at once as " []", and the loop below then adds nothing. Otherwise
    // the last item closes the array.
    out_.print("\t\t\"Num\": %d,\n\t\t\"%s\":%s", count_of(items), array,
               items.empty() ? " []" : "\n\t\t\t[\n");
    for (int i = 0; i < count_of(items); ++i) {
      out_.print("\t\t\t{ \"Index\": %4d, ", i);
      // `write_item` continues the object opened above and must close its brace itself, without a
      // comma.
      write_item(items[i]);
      out_.append(i + 1 < count_of(items) ? ",\n" : "\n\t\t\t]");
    }
    out_.append("\n\t\t}");
  }

  void write_image_attributes(const char* name, const eqpx_image_type* image) {
    // Returns before open_section, so a missing image leaves no stray comma.
    if (!image) return;
    open_section(name);
    out_.print(
        "\t\t\"Width\":%d,\n\t\t\"Height\":%d,\n\t\t\"Channels\":%d,\n\t\t\"BitDepth\":%d,\n"
        "\t\t\"xDPI\":%d,\n\t\t\"yDPI\":%d\n\t\t}",
        image->width, image->height, image->channels, image->bits, image->x_dpi, image->y_dpi);
  }

  Status write_page_detection() {
    PageFacts page;
    EQPX_TRY(facts_.page(page));
    // The binding goes by the order in which tetragon_type declares its corners.
    const auto& [tl, tr, bl, br] = page.corners;
    open_section("Page Detection");
    // The spelling and order of these keys are what kJsonCorners in found_page.cpp searches for.
    out_.print(
        "\t\t\"Tetragon\":\n\t\t\t{\n\t\t\t\"Corners\":\n\t\t\t\t{\n\t\t\t\t"
        "\"TLx\": %10.4f, \"TLy\": %10.4f, \"TRx\": %10.4f, \"TRy\": %10.4f, "
        "\"BLx\": %10.4f, \"BLy\": %10.4f, \"BRx\": %10.4f, \"BRy\": %10.4f\n\t\t\t\t}",
        tl.x, tl.y, tr.x, tr.y, bl.x, bl.y, br.x, br.y);
    // The corners are always there, so every optional part after them can start with its own
    // comma.
    write_quality(page);
    if (page.result.rect_dev_attempted) write_deviation(page);
    out_.append("\n\t\t\t}");
    if (request_.preview) write_preview(page);
    if (page.verbose) {
      const page_result_type& found = page.result.page_result;
      // Bound by position, so the declared order of the confidences decides which side gets which
      // value.
      const auto& [left, right, top, bottom] = found.side_crop_confidence;
      out_.print(
          ",\n\t\t\"Confidence\":\n\t\t\t{\n\t\t\t\"Overall\": %4d, \"Crop_Conf\": { \"Left\": "
          "%4d, "
          "\"Right\": %4d, \"Top\": %4d, \"Bottom\": %4d }\n\t\t\t}",
          found.confidence, left, right, top, bottom);
    }
    out_.append("\n\t\t}");
    return Status::kOk;
  }

  void write_quality(const PageFacts& page) {
    const page_detect_result_type& result = page.result;
    if (page.blur_checked) {
      out_.print(",\n\t\t\t\"Blur score\": %3d,\n\t\t\t\"Blur spread\": %3d,\n\t\t\t\"Blurry\": %s",
                 result.image_blur_score, result.image_blur_spread, json_bool(result.image_blurry));
    }
    if (page.illumination_checked) {
      out_.print(",\n\t\t\t\"Oversaturated\": %s,\n\t\t\t\"Undersaturated\": %s",
                 json_bool(result.image_oversaturated), json_bool(result.image_undersaturated));
    }
    // A difference of zero or less is left out rather than printed.
    if (result.document_estimated_aspect_diff > 0) {
      out_.print(",\n\t\t\t\"Estimated Document Aspect Difference\": %5.3f",
                 result.document_estimated_aspect_diff);
    }
  }

  void write_deviation(const PageFacts& page) {
    out_.print(",\n\t\t\t\"Document Smaller Dimension\": %5.3f", page.smaller_dim);
    out_.print(",\n\t\t\t\"Document Larger  Dimension\": %5.3f", page.larger_dim);
    // The key itself differs when the angle is unknown, so a reader of the number does not run
    // into a text.
    if (page.deviation_known) {
      out_.print(",\n\t\t\t\"Max Deviation from 90 in degrees\": %5.3f",
                 page.result.rect_dev_90_error);
    } else {
      out_.append(",\n\t\t\t\"Max Deviation from 90\": \"Could not be determined\"");
    }
    if (page.result.rect_dev_corrected) out_.append(",\n\t\t\t\"Rectangularized\": true");
    // Independent of the correction above. The reason is the key, and its value is always true.
    if (!page.result.rect_dev_detected) {
      out_.print(",\n\t\t\t\"%s\": true",
                 page.deviation_too_large ? "Rectangularization Failed"
                                          : "Max Deviation from 90 too small to Rectangularize");
    }
  }

  void write_preview(const PageFacts& page) {
    // Padded to nine characters each. With the space from the format below they form the keys of
    // kJsonSides in found_page.cpp, so a change of padding would break that search.
    constexpr PerSide<const char*> kLabels = {
        "\"Left\":  ", "\"Right\": ", "\"Top\":   ", "\"Bottom\":"};
    out_.print(",\n\t\t\"Preview\":\n\t\t\t{\n\t\t\t\"Skew Angle\": %4.1f,\n",
               page.result.page_result.page_angle);
    out_.print("\t\t\t\"Document Aspect Ratio\": %5.2f,\n", page.aspect_ratio);
    if (page.misaligned) {
      out_.append("\t\t\t\"Document aspect ratio misaligned with image frame\" : true,\n");
    }
    out_.append("\t\t\t\"Tetragon Sides\":\n\t\t\t\t{\n");
    // The comma rule relies on kAllSides ending with the bottom side.
    for (Side side : kAllSides) {
      // The fourth number of a side is `c_crop`, printed under the key "d".
      const auto& [a, b, c, c_crop] = at(page.result.sides, side);
      out_.print("\t\t\t\t%s { \"a\": %16.8f, \"b\": %16.8f, \"c\": %16.8f, \"d\": %16.8f }%s\n",
                 kLabels[side], a, b, c, c_crop, side == Side::kBottom ? "" : ",");
    }
    out_.append("\t\t\t\t}\n\t\t\t}");
  }

  void write_health(const health_results_type& health) {
    open_section("Health Analysis");
    // The comma is part of the value, because only a target that was found has another member
    // after it.
    out_.print("\t\t\"Health Target\":\n\t\t\t{\n\t\t\t\"Found\": %s\n",
               health.found_health_target ? "true," : "false");
    if (health.found_health_target) {
      // Scores are shown only if both statuses are 0; otherwise the faults take their place.
      const bool scored = health.analysis_status == 0 && health.data_valid_status == 0;
      scored ? write_health_scores(health) : write_health_faults(health);
    }
    out_.append("\t\t\t}\n\t\t}");
  }

  // Not strict JSON, but the form that readers of the scores know.
  void write_health_scores(const health_results_type& health) {
    out_.print(
        "\t\t\t\"Scores\":\n\t\t\t\t\"Rollers\":\n\t\t\t\t\t{\n\t\t\t\t\t\"Score\": %3d,\n"
        "\t\t\t\t\t\"Angle\": %6.2f,\n\t\t\t\t\t\"Dist\": %6.2f,\n\t\t\t\t\t\"Spread\": %6.2f,\n"
        "\t\t\t\t\t\"Vert Stretch\": %6.2f\n\t\t\t\t\t}\n\t\t\t\t\"Uniformity\": %3d,\n"
        "\t\t\t\t\"Clarity\": %3d\n\t\t\t\t}\n",
        health.rollers, health.rollers_angle_spread, health.rollers_max_line_dist,
        health.rollers_stretch_spread, health.rollers_vert_stretch, health.uniformity,
        health.clarity);
  }

  void write_health_faults(const health_results_type& health) {
    // A failed analysis decides the heading, even if the data is invalid as well.
    out_.print("\t\t\t\"%s\":\n\t\t\t\t{\n",
               health.analysis_status != 0 ? "No Analysis" : "Data INVALID");
    // Each fault is a key with the value true. The separator is empty for the first one only, as
    // in open_section.
    for (const char* separator = ""; const HealthFault& fault : health_faults(health)) {
      out_.print("%s\t\t\t\t\"", std::exchange(separator, ",\n"));
      // Goes inside the key, before the wording, and gives the horizontal resolution of the side's
      // source image.
      if (fault.quotes_dpi) out_.print("DPI = %3d", side_.source.x_dpi);
      out_.print("%s\": true", fault.json_wording);
    }
    out_.append("\n\t\t\t\t}\n");
  }

  void write_verdicts() {
    if (facts_.is_blank()) {
      open_section("Blank Page");
      out_.append("\t\t\"Page is Blank\": true\n\t\t}");
    }
    // Tests whether there is an angle, not whether it differs from 0.
    if (const auto angle = facts_.auto_orientation_degrees()) {
      open_section("Auto Orientation");
      out_.append("\t\t\"Auto Orientation has been done\": true,\n");
      out_.print("\t\t\"Image rotated counterclockwise by angle\": %d\n\t\t}", *angle);
    }
  }

  Status write_barcodes() {
    Vector<BarcodeFacts> barcodes;
    EQPX_TRY(facts_.barcodes(barcodes));
    write_list("Barcodes", "Barcode", barcodes, [&](const BarcodeFacts& barcode) {
      out_.print("\"Type Index\": %d, \"Type\": \"%s%s\", ", barcode.symbology,
                 barcode.symbology_name, barcode.external ? "_EXT" : "");
      // The names must follow the order of `barcode.corners`, as the index only counts along.
      for (int i = 0; const char* name : {"TL", "TR", "BL", "BR"}) {
        const Point corner = barcode.corners[i++];
        out_.print("\"%sx\": %4d, \"%sy\": %4d, ", name, corner.x, name, corner.y);
      }
      out_.print("\"Direction of Read\": %1d, ", barcode.direction);
      // The length is that of the data before JSON escaping. The brace closes the item for
      // write_list.
      out_.print("\"Format\": \"%s\", \"Data Length\": %4d, \"Data\": \"%s\" }",
                 barcode.base64 ? "Base_64" : "Plain_ASCII", count_of(barcode.data),
                 json_escaped(barcode.data).c_str());
    });
    return Status::kOk;
  }

  Status write_text_lines() {
    Vector<text_line_type> lines;
    EQPX_TRY(facts_.text_lines(lines));
    // The helpers must run in this order: each one prints the next members of the same object, and
    // write_words closes it.
    write_list("Text Lines", "Lines", lines, [&](const text_line_type& line) {
      out_.print("\"Type\": \"%s\", \"Inverted\": %d, %s",
                 String(line_kind_name(line.kind)).c_str(), line.inverted,
                 corner_members(line.corners).c_str());
      write_reading(line);
      write_confidences(line);
      write_words(line);
    });
    return Status::kOk;
  }

  void write_reading(const text_line_type& line) {
    // The template is UTF-8, so it is split into codes and marks first and then takes the same way
    // out as recognised text, escaping included.
    const SingleByteText pattern = utf8_to_single_byte(line.field_template);
    const Shown text = show(line, 0, line.text.size());
    out_.print("\n\t\t\t  \"Label\": \"%s\", ", json_escaped(line.label).c_str());
    out_.print("\"OCR_System\": \"%s\", \"OCR_Template\": \"%s\", ",
               recognition_system_name(line.net_index).c_str(),
               glyph_text_to_utf8(pattern.codes, pattern.marks, kTemplateCapacity, Escaping::kJson)
                   .c_str());
    // The length leaves out control codes, and so equals the number of confidences that
    // write_confidences lists.
    out_.print("\"OCR Length\": %4d, \"OCR Data\": \"%s\", ", text.length, text.utf8.c_str());
  }

  // `lowest` also tells whether an entry has been written, so it must be updated after the append.
  // A line with nothing to show gives a minimum of 0 and an empty list.
  void write_confidences(const text_line_type& line) {
    std::optional<int> lowest;
    String list;
    for (size_t i = 0; i < line.text.size(); ++i) {
      if (!is_written_glyph(line.text[i])) continue;
      // Truncated, so 0.876 gives 87. A character without a confidence counts as 0, which also
      // pulls the minimum down to 0.
      const int percent = i < line.char_conf.size() ? truncate(line.char_conf[i] * 100) : 0;
      append_format(list, "%s%3d", lowest ? ", " : "", percent);
      lowest = std::min(lowest.value_or(percent), percent);
    }
    out_.print("\n\t\t\t  \"Min Char Conf\": %3d, \"Char Confidences\": [ %s ], ",
               lowest.value_or(0), list.c_str());
  }

  void write_words(const text_line_type& line) {
    // Stands in for the words of a line that has none, with its corners and default offset and
    // length. It is const so that both spans below have the same type, and must live as long as
    // `words`.
    const text_word_type whole_line = {line.corners};
    const auto words = line.words.empty() ? std::span(&whole_line, 1) : std::span(line.words);
    out_.print("\n\t\t\t  \"Num Words\": %d,\n\t\t\t  \"Words\":\n\t\t\t\t[\n", count_of(words));
    for (const text_word_type& word : words) {
      // A negative length would turn into a huge count when converted to size_t, and show the rest
      // of the line.
      const Shown text = show(line, word.text_offset, std::max(word.text_length, 0));
      // Comparing addresses finds the last word, which works because the loop takes references
      // into the span.
      out_.print("\t\t\t\t{ %s\"Length\": %4d, \"Word\": \"%s\" }%s\n",
                 corner_members(word.corners).c_str(), text.length, text.utf8.c_str(),
                 &word == &words.back() ? "" : ",");
    }
    // Closes the list of words and then the item that write_list opened.
    out_.append("\t\t\t\t]\n\t\t\t}");
  }

  Status write_graphic_lines() {
    Vector<graphic_line_type> lines;
    EQPX_TRY(facts_.graphic_lines(lines));
    write_list("Graphic Lines", "Lines", lines, [&](const graphic_line_type& line) {
      out_.print("%s\"Thickness\": %3d }", corner_members(line.corners).c_str(), line.thickness);
    });
    return Status::kOk;
  }

  // Held by value, unlike the members below, so it lasts as long as the writer.
  const SideFacts facts_;
  const ReportRequest& request_;
  const ReportSide& side_;
  ReportBuffer& out_;
  const char* separator_ = "";
};

}  // namespace

// Writes the whole report: an optional note on merged sides, then an object for each side. After a
// failure `out` keeps the part written so far, which is not complete JSON.
Status report_write_json(SettingsStore& store, const ReportRequest& request, ReportBuffer& out) {
  // Comes before the merge check, which reads the same store.
  store.set_current_side(PageSide::kFront);
  out.append("{\n");
  if (sides_were_merged(store)) {
    out.append(
        "\"Merge\":\n\t{\n\t\"Sides merged into a combined image\": "
        "\"Metadata coordinates for both sides refer to this combined image\"\n\t},\n");
  }
  for (const ReportSide& side : request.sides) {
    // Relies on the front side coming first in `request.sides`, since the comma goes before any
    // other side.
    if (!side.is_front()) out.append(",\n");
    // A new writer for each side, so that the separator starts out empty again.
    EQPX_TRY(JsonSideWriter(store, request, side, out).write());
  }
  out.append("\n}\n");
  return out.status();
}

}  // namespace eqpx
