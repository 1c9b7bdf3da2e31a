#include "vel/mrz/zone_reading.h"

#include <algorithm>
#include <span>

#include "jnx/qpxwrapper/qpx.h"

namespace tavex::vel::mrz {
namespace {

mrz_info_type recordFor(const ZoneRequest& request) {
  mrz_info_type record{};
  record.detect_orientation = 1;
  record.read_characters = 1;
  record.read_mrz = 1;
  record.suppress_background = request.suppressBackground;
  record.repair_check_digits = request.repairCheckDigits;
  request.documentKind.copy(record.document_kind, sizeof record.document_kind - 1);
  return record;
}

ZoneLine lineOf(const mrz_line_info_type& line) {
  const double_point_type& first = line.tetragon.top_left;
  const double_point_type& last = line.tetragon.bottom_right;
  return {line.text,
          line.confidence,
          {static_cast<int>(first.x), static_cast<int>(first.y), static_cast<int>(last.x),
           static_cast<int>(last.y)}};
}

}  // namespace

ZoneReading readZone(const jnx::qpxwrapper::native::QpxImage& image, const ZoneRequest& request) {
  mrz_info_type record = recordFor(request);
  ZoneReading reading;
  reading.status = jnx::qpxwrapper::native::Qpx::findMrzLine(image, &record);
  if (reading.status < 0) return reading;

  reading.found = record.mrz_found != 0;
  const int lineCount = std::clamp<int>(record.line_count, 0, EQPX_MRZ_MAX_LINES);
  for (const mrz_line_info_type& line : std::span(record.lines).first(lineCount)) {
    reading.lines.push_back(lineOf(line));
  }
  return reading;
}

}  // namespace tavex::vel::mrz
