// What the report says about one side, gathered from the store for either form to word.
#pragma once

#include <optional>

#include "engine/api/report/report_writer.h"
#include "engine/records/graphic_line.h"
#include "engine/records/results/health_results.h"
#include "engine/records/text_line.h"

namespace eqpx {

bool sides_were_merged(const SettingsStore& store);

// The anticlockwise quarter turns that auto-orientation made.
int found_orientation(const SettingsStore& store, PageSide side);

struct PageFacts {
  page_detect_result_type result;
  tetragon_type corners{};  // With the host's offsets.
  bool verbose = false;
  bool blur_checked = false;
  bool illumination_checked = false;

  // Set if rectangularisation was attempted.
  bool deviation_known = false;
  bool deviation_too_large = false;  // Above the threshold for rectangularising.
  double smaller_dim = 0;
  double larger_dim = 0;

  double aspect_ratio = 0;
  bool misaligned = false;  // A tall page in a wide frame, or the reverse.
};

struct BarcodeFacts {
  int symbology = 0;
  const char* symbology_name = "";
  bool external = false;
  std::array<Point, 4> corners;
  int direction = 0;  // 1 right, 2 down, 3 left, 4 up, 0 unknown.
  bool base64 = false;
  String data;
};

// A reason for which a health analysis gave no scores.
struct HealthFault {
  const char* text_wording;
  const char* json_wording;
  bool quotes_dpi = false;  // Then the wording follows "DPI = %3d".
};
Vector<HealthFault> health_faults(const health_results_type& health);

// Coordinates come out as the host wants them: of the processed or of the original image.
class SideFacts {
 public:
  SideFacts(SettingsStore& store, const ReportSide& side) : store_(store), side_(side) {}

  Status page(PageFacts& page) const;
  std::optional<health_results_type> health() const;
  bool is_blank() const;
  std::optional<int> auto_orientation_degrees() const;
  Status barcodes(Vector<BarcodeFacts>& barcodes) const;
  Status text_lines(Vector<text_line_type>& lines) const;
  Status graphic_lines(Vector<graphic_line_type>& lines) const;
  bool times_to_buffer() const;
  std::optional<std::string_view> timing_text() const;

  // A 32-bit value among the side's results; 0 if absent.
  int value(std::string_view name) const { return store_.get_int(results(), name).value_or(0); }

 private:
  Bag results() const { return results_bag(side_.side); }
  Status map(tetragon_type& corners) const;

  SettingsStore& store_;
  const ReportSide& side_;
};

}  // namespace eqpx
