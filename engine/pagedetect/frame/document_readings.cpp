/*
 * Runs at most one reader over the image and turns its findings into text lines and changed
 * settings. read_document picks the reader, and DocumentReader refers to the caller's own
 * settings, text lines and result, so that what a reader learns is there for the page fit that
 * follows. Both cheque readings go through run_cheque_reader, which stores the size and the code
 * line. The whole-cheque and zone readings also decide which external page the settings name.
 */
#include "engine/pagedetect/frame/document_readings.h"

#include "engine/codeline/cheque/find_check_info.h"
#include "engine/codeline/mrz/find_mrz_info.h"
#include "engine/core/text.h"
#include "engine/pagedetect/frame/external_page.h"
#include "engine/pagedetect/frame/image_preparation.h"

namespace eqpx::pagedetect {
namespace {

// The readers give tenths as a digit, and a letter for a character that they only filled in.
double confidence_of(char code) { return is_digit(code) ? (code - '0') / 10.0 : 0; }

// Just the first line of a zone carries this label; those after it get an empty one.
constexpr std::string_view kZoneLabel = "MRZ";

// The readers give no places for single characters, so each gets the whole line's box. Their
// confidences are the codes of the readers' digits, which is how hosts know them.
text_line_type line_of(LineKind kind, std::string_view label, const tetragon_type& box,
                       std::string_view text, const char* confidences) {
  text_line_type line;
  line.label = label;
  line.kind = kind;
  line.corners = box;
  line.direction = box.top_right.x - box.top_left.x > box.bottom_left.y - box.top_left.y
                       ? LineDirection::kHorizontal
                       : LineDirection::kVertical;
  // Code '7' gives 0.7 and a letter gives 0, so `confidences` must hold a code for each character
  // of `text`.
  for (int i = 0; i < count_of(text); ++i) {
    line.append_char(text[i], confidence_of(confidences[i]), 0, 0, box);
  }
  line.words.push_back({box, 0, count_of(text)});
  return line;
}

struct DocumentReader {
  ImageView image;
  page_detect_settings_type& settings;
  text_line_list_type* text_lines;
  page_detect_result_type& result;

  // Adds a line of text and perhaps a size, but switches on no external page.
  Status read_code_line() const {
    check_info_type info = {
        .find_band_sides = 1, .read_text = settings.do_recognition_micr, .is_front = 1};
    return run_cheque_reader(info);
  }

  Status read_cheque() const {
    // A back alone is searched for its sides but not for a code line. With front and back both set
    // the line is read, yet is_front stays off.
    const bool has_code_line = settings.process_check_front;
    check_info_type info = {.find_band_sides = has_code_line,
                            .read_text = has_code_line,
                            .find_check_sides = 1,
                            .is_front = has_code_line && !settings.process_check_back};
    settings.rectangularize_curvature = true;
    EQPX_TRY(run_cheque_reader(info));
    // read_document comes here just when no external page is set, so the corner flag is clear and
    // the sides take effect. Otherwise the whole image becomes the page.
    if (is_usable_tetragon(info.check_tetragon)) {
      settings.use_external_tetragon_sides = true;
    } else {
      use_external_corners(corners_of(image.bounds()), settings);
    }
    return Status::kOk;
  }

  Status read_mrz_document() const {
    mrz_info_type info = {.detect_orientation = 1,
                          .reserved1 = 1,
                          .read_characters = 1,
                          .read_mrz = 1,
                          .find_document = 1,
                          .suppress_background = settings.mrz.mrz_bkg_suppression,
                          .document_height = std::max(settings.document_smaller_dim, 0.0),
                          .document_width = std::max(settings.document_larger_dim, 0.0)};
    settings.rectangularize_curvature = true;
    EQPX_TRY(find_mrz_info(image, settings.mrz, info, settings.external_sides));
    for (int i = 0; info.found == 1 && info.mrz_found == 1 && i < info.line_count; ++i) {
      const mrz_line_info_type& line = info.lines[i];
      append(line_of(LineKind::kMrz, i == 0 ? kZoneLabel : "", line.tetragon, line.text,
                     line.confidence));
    }
    // With no document found and reject_bad_mrz_doc off, the settings still name no external page.
    if (info.document_found == 1) {
      take_dimensions(info.document_height, info.document_width);
      use_external_corners(info.document, settings);
    } else if (settings.reject_bad_mrz_doc) {
      use_external_corners(corners_of(image.bounds()), settings);
    }
    return Status::kOk;
  }

  Status run_cheque_reader(check_info_type& info) const {
    info.find_orientation = info.search_both_directions = 1;
    info.check_height = std::max(settings.document_smaller_dim, 0.0);
    info.check_width = std::max(settings.document_larger_dim, 0.0);
    EQPX_TRY(find_check_info(image, settings.check, info, settings.external_sides));
    // Comes before the test of `found`, so a size is kept even when there is no code line.
    take_dimensions(info.check_height, info.check_width);
    if (info.found == 1) {
      append(line_of(LineKind::kMicr, kCodeLineLabel, info.band_tetragon, info.text,
                     info.confidences));
    }
    return Status::kOk;
  }

  // A dimension of 0 or less leaves the earlier value in place. One positive dimension is enough
  // to clear document_size.
  void take_dimensions(double smaller_inches, double larger_inches) const {
    if (smaller_inches > 0) {
      result.document_smaller_dim = settings.document_smaller_dim = smaller_inches;
    }
    if (larger_inches > 0) {
      result.document_larger_dim = settings.document_larger_dim = larger_inches;
    }
    if (smaller_inches > 0 || larger_inches > 0) settings.document_size = 0;
  }

  void append(text_line_type line) const {
    // Without a list the text is dropped, but the settings and the size are still updated.
    if (!text_lines) return;
    text_lines->lines.push_back(std::move(line));
    text_lines->done = true;
  }
};

}  // namespace

Status read_document(ImageView image, page_detect_settings_type& settings,
                     text_line_list_type* text_lines, page_detect_result_type& result) {
  const DocumentReader reader = {image, settings, text_lines, result};
  // A page that is already given rules out the two readings that would replace it. The cheque goes
  // before the zone if both are asked for.
  if (!has_external_page(settings)) {
    if (settings.process_check_front || settings.process_check_back) return reader.read_cheque();
    if (settings.process_mrz_doc) return reader.read_mrz_document();
  }
  return settings.find_micr_line || settings.do_recognition_micr ? reader.read_code_line()
                                                                 : Status::kOk;
}

}  // namespace eqpx::pagedetect
