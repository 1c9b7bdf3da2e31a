// The report as labelled lines. Hosts parse it, so every literal and number width is fixed.
#include "engine/api/report/side_facts.h"

namespace eqpx {
namespace {

// How much a format says about each text line.
enum class LineDetail { kNone, kCorners, kFull };

// Names are compared exactly, case included. One that is in neither group, such as
// Metadata_QPX_Scanwell_1.0_Format, gives kNone and no error.
LineDetail line_detail_of(std::string_view format) {
  constexpr std::string_view kCornersOnly[] = {
      "Metadata_Fieldcap_1.1_Format", "Metadata_Scanwell_1.1_Format",
      "Metadata_Scanwell_1.2_Format", "Metadata_EQPX_for_QUBRA_1.0_Format"};
  if (format == "Metadata_EQPX_SDK_2.0_Format") return LineDetail::kFull;
  return std::ranges::count(kCornersOnly, format) ? LineDetail::kCorners : LineDetail::kNone;
}

// Coordinates are rounded to whole numbers and padded to four places, so 12.6 is printed as "13"
// behind two blanks. Longer numbers widen the line instead of being cut.
String corners_text(const tetragon_type& t) {
  return format_text("TL: %4.0f %4.0f  TR: %4.0f %4.0f  BL: %4.0f %4.0f  BR: %4.0f %4.0f",
                     t.top_left.x, t.top_left.y, t.top_right.x, t.top_right.y, t.bottom_left.x,
                     t.bottom_left.y, t.bottom_right.x, t.bottom_right.y);
}

// Writes the section of one side, taking its values from SideFacts and adding only wording and
// layout. It keeps references to the request, the side and the buffer, so it must not outlive
// them.
class TextSideWriter {
 public:
  TextSideWriter(SettingsStore& store, const ReportRequest& request, const ReportSide& side,
                 ReportBuffer& out)
      : facts_(store, side), request_(request), side_(side), out_(out) {}

  // The order of these calls is the order of the report. A fact that cannot be gathered ends the
  // side at once, with the earlier sections already in the buffer. A full buffer does not: the
  // remaining steps still run without adding anything, and the status at the end tells the caller.
  Status write() {
    EQPX_TRY(write_page_detection());
    if (const auto health = facts_.health()) write_health(*health);
    if (facts_.is_blank()) out_.print("   %s side is blank\n", name_);
    if (facts_.auto_orientation_degrees()) out_.append(" Auto Orientation Done\n");
    EQPX_TRY(write_barcodes());
    EQPX_TRY(write_text_lines());
    EQPX_TRY(write_graphic_lines());
    if (const auto timing = facts_.timing_text()) out_.append(*timing);
    return out_.status();
  }

 private:
  Status write_page_detection() {
    PageFacts page;
    EQPX_TRY(facts_.page(page));
    // Bound by position, so the names hold only as long as the type declares its corners in this
    // order. The crop confidences below depend on their order in the same way.
    const auto& [tl, tr, bl, br] = page.corners;
    out_.print("\nSide %d tetragon corners:\n", number_);
    out_.print("TL: x, y %10.4f%10.4f;       TR: x, y %10.4f%10.4f;\n", tl.x, tl.y, tr.x, tr.y);
    out_.print("BL: x, y %10.4f%10.4f;       BR: x, y %10.4f%10.4f;\n", bl.x, bl.y, br.x, br.y);
    write_quality(page);
    if (page.result.rect_dev_attempted) write_deviation(page);
    if (request_.preview) write_preview(page);
    if (page.verbose) {
      const page_result_type& found = page.result.page_result;
      const auto& [left, right, top, bottom] = found.side_crop_confidence;
      out_.print("Side %d Conf: %4d  Crop_Conf: L =%4d,  R =%4d,  T =%4d,  B =%4d\n", number_,
                 found.confidence, left, right, top, bottom);
    }
    return Status::kOk;
  }

  // With a check switched on, blur scores are always printed, but the warnings appear only if the
  // result carries the flag. With it off, the flags are not consulted.
  void write_quality(const PageFacts& page) {
    const page_detect_result_type& result = page.result;
    if (page.blur_checked) {
      out_.print("\nSide %d: Blur score = %3d", number_, result.image_blur_score);
      out_.print("\nSide %d: Blur spread = %3d", number_, result.image_blur_spread);
      if (result.image_blurry) out_.print("\nSide %d: BLURRY", number_);
    }
    if (page.illumination_checked) {
      if (result.image_oversaturated) out_.print("\nSide %d: OVERSATURATED", number_);
      if (result.image_undersaturated) out_.print("\nSide %d: UNDERSATURATED", number_);
    }
  }

  void write_deviation(const PageFacts& page) {
    out_.print("\nSide %d tetragon: max deviation from 90 ", number_);
    // Only the full format puts an unknown deviation into words. The others print the stored
    // number, which gives "= -999999.000 degrees".
    if (!page.deviation_known && detail_ == LineDetail::kFull) {
      out_.append("could not be determined");
    } else {
      out_.print("= %5.3f degrees", page.result.rect_dev_90_error);
    }
    if (page.result.rect_dev_corrected) out_.append(", rectangularized\n");
    if (!page.result.rect_dev_detected) {
      // The threshold chooses the reason: a deviation above it means that the correction failed,
      // one at or below it that there was too little to correct.
      out_.append(page.deviation_too_large ? ", rectangularization failed\n"
                                           : ", too small to rectangularize\n");
    }
  }

  void write_preview(const PageFacts& page) {
    // In the order in which PerSide declares its sides. Each label is padded to eight characters
    // so that the columns line up.
    constexpr PerSide<const char*> kLabels = {"Left:   ", "Right:  ", "Top:    ", "Bottom: "};
    out_.print("\nSide %d skew angle: %4.1f degrees", number_, page.result.page_result.page_angle);
    out_.print("\nSide %d aspect ratio = %6.3f", number_, page.aspect_ratio);
    if (page.misaligned) {
      out_.print("\nWarning: Side %d aspect ratio is misaligned with image frame", number_);
    }
    out_.print("\nSide %d tetragon sides:\n", number_);
    for (Side side : kAllSides) {
      const auto& [a, b, c, c_crop] = at(page.result.sides, side);
      out_.print("%s%16.8f%16.8f%16.8f%16.8f\n", kLabels[side], a, b, c, c_crop);
    }
    out_.append("\n");
  }

  // Writes either the scores or the reasons why there are none. Without a target the section ends
  // after saying so, and neither status is reported.
  void write_health(const health_results_type& health) {
    const bool found = health.found_health_target;
    out_.append("\nHealth Analysis:\n     ");
    // The back is named in every case, the front only if the page has a second side. The wording
    // also depends on the target: "Side 2" if it was found, "Backside" if not.
    if (!side_.is_front()) {
      out_.append(found ? "Side 2:  " : "Backside:  ");
    } else if (request_.sides.size() > 1) {
      out_.append(found ? "Side 1: " : "Frontside: ");
    }
    out_.append(found ? "Health Target found, " : "Health Target not found ");
    if (!found) return;

    if (health.analysis_status == 0 && health.data_valid_status == 0) {
      out_.print(
          "SCORES:  Rollers %3d ( Angle %6.2f, Dist %6.2f, Spread %6.2f, Vert Stretch %6.2f )  "
          "Uniformity %3d  Clarity %3d",
          health.rollers, health.rollers_angle_spread, health.rollers_max_line_dist,
          health.rollers_stretch_spread, health.rollers_vert_stretch, health.uniformity,
          health.clarity);
      return;
    }
    // The analysis status comes first here as it does in health_faults, so the heading fits the
    // faults listed after it.
    out_.append(health.analysis_status != 0 ? "WARNING: Analysis NOT performed because"
                                            : "WARNING: Data INVALID because:");
    for (const HealthFault& fault : health_faults(health)) {
      out_.append("  ");
      if (fault.quotes_dpi) out_.print("DPI = %3d", side_.source.x_dpi);
      out_.append(fault.text_wording);
    }
  }

  // Writes two tables, first positions and then data. The index in the second column links their
  // rows, so both loops must go through the same list in the same order. Without barcodes not even
  // the headings appear.
  Status write_barcodes() {
    Vector<BarcodeFacts> barcodes;
    EQPX_TRY(facts_.barcodes(barcodes));
    if (barcodes.empty()) return Status::kOk;
    out_.print("%s Barcodes Start\nBarcodes Begin (Format 1)\nBarCodesFound,%d\n", name_,
               count_of(barcodes));
    out_.append("BarCode,n,TopLeftX,Y,TopRightX,Y,BottomLeftX,Y,BottomRightX,Y\n");
    for (int i = 0; i < count_of(barcodes); ++i) {
      const auto& [tl, tr, bl, br] = barcodes[i].corners;
      out_.print("BarCode,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", i, tl.x, tl.y, tr.x, tr.y, bl.x, bl.y,
                 br.x, br.y);
    }
    out_.append("BarCodeData,n,TypeNum,TypeName,DataFmtNum,DataSize,Data\n");
    for (int i = 0; const BarcodeFacts& barcode : barcodes) {
      // The format number is 2 for base64 and 1 for plain data. The size is that of the text as
      // printed: three raw bytes in base64 count as 4. Neither form can contain a zero byte, so %s
      // prints the data whole.
      out_.print("BarCodeData,%d,%d,%s,%d,%d,%s\n", i++, barcode.symbology, barcode.symbology_name,
                 barcode.base64 ? 2 : 1, count_of(barcode.data), barcode.data.c_str());
    }
    out_.print("Barcodes End\n%s Barcodes End\n", name_);
    return Status::kOk;
  }

  Status write_text_lines() {
    Vector<text_line_type> lines;
    // The lines are loaded only if the stored count is at least 1; otherwise the list stays empty
    // and the section is left out.
    if (facts_.value("CFindText.NumFound.Int") >= 1) EQPX_TRY(facts_.text_lines(lines));
    if (lines.empty()) return Status::kOk;

    int label_width = 0;
    for (const text_line_type& line : lines)
      label_width = std::max(label_width, count_of(line.label));
    out_.print("%s Find Text Start\n", name_);
    for (int i = 0; i < count_of(lines); ++i) {
      // With LineDetail::kNone neither branch applies, and the section consists of its start and
      // end lines alone.
      if (detail_ == LineDetail::kFull) write_labelled_line(i, lines[i], label_width + 1);
      if (detail_ == LineDetail::kCorners) {
        out_.print("Text Line: %4d - %s\n", i, corners_text(lines[i].corners).c_str());
      }
    }
    out_.print("%s Find Text End\n", name_);
    return Status::kOk;
  }

  // The empty string printed with a variable width supplies the blanks that align the "Type:"
  // column. If the longest label has 8 characters, label_width is 9, and a label of 3 is followed
  // by 6 extra blanks. The kind name is copied into a String because %s needs a terminator.
  void write_labelled_line(int index, const text_line_type& line, int label_width) {
    // A line without text gets no OCR tags at all, rather than an empty pair.
    const String reading = line.text.empty() ? "" : " <OCR>" + line.text + "</OCR>";
    out_.print("Text Line: %4d - Label: <%s> %*s Type: %s  %s %s\n", index, line.label.c_str(),
               label_width - count_of(line.label), "", String(line_kind_name(line.kind)).c_str(),
               corners_text(line.corners).c_str(), reading.c_str());
  }

  // Needs the module to be enabled and at least one line; otherwise nothing is written, not even
  // the start and end lines. Lines are numbered from 0 in stored order.
  Status write_graphic_lines() {
    Vector<graphic_line_type> lines;
    if (facts_.value("CFindLines.Enable") == 1) EQPX_TRY(facts_.graphic_lines(lines));
    if (lines.empty()) return Status::kOk;
    out_.print("%s Find Graphic Lines Start\n", name_);
    for (int i = 0; const graphic_line_type& line : lines) {
      out_.print("Graphic Line: %4d - %s  Thickness: %3d\n", i++,
                 corners_text(line.corners).c_str(), line.thickness);
    }
    out_.print("%s Find Graphic Lines End\n", name_);
    return Status::kOk;
  }

  const SideFacts facts_;
  const ReportRequest& request_;
  const ReportSide& side_;
  ReportBuffer& out_;
  // These three are computed from side_ and request_, and members are initialised in the order of
  // declaration, so they must stay below those two.
  const int number_ = side_.is_front() ? 1 : 2;
  const char* const name_ = side_.is_front() ? "Front" : "Back";
  const LineDetail detail_ = line_detail_of(request_.format);
};

}  // namespace

// Writes the sides in the order of the request. The first side that fails, whether for its facts
// or for a full buffer, ends the report, and what was written up to then stays in the buffer.
Status report_write_text(SettingsStore& store, const ReportRequest& request, ReportBuffer& out) {
  store.set_current_side(PageSide::kFront);
  out.append("\nMetadata:\n");
  if (sides_were_merged(store)) {
    out.append("Sides merged into a combined image\n");
    out.append("Metadata coordinates for both sides refer to this combined image\n");
  }
  for (const ReportSide& side : request.sides) {
    EQPX_TRY(TextSideWriter(store, request, side, out).write());
  }
  // Reached with no sides in the request too, and then tells whether the heading fitted.
  return out.status();
}

}  // namespace eqpx
