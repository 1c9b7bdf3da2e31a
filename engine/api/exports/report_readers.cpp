// The calls that read a report back.
#include <algorithm>
#include <cstring>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/report/found_page.h"
#include "engine/api/report/interchange_xml.h"
#include "engine/api/report/report_format.h"

using namespace eqpx;

namespace {

// Copies the corners or sides of a found page out of a report, and writes a report as interchange
// XML. The calls with a format choose between the JSON and the text copier, where a null or
// unknown format means text; the calls without one use the text copier. All four then share
// copy_found_page, which looks for the marker and appends to the host's text. EQPX_CreateZEPL
// stands apart and chooses among three destinations.
bool is_json(const char* format) { return format && format == kJsonReportFormat; }

int copy_found_page(Status (*copy)(std::string_view, String&), const char* report,
                    const char* marker, const char* prefix, char* out) {
  return guarded_when_started([&] {
    EQPX_TRY(required(report, marker, prefix, out));
    const char* section = std::strstr(report, marker);
    // A report without the marker is no error: `out` stays as it is and the call succeeds.
    if (!section) return Status::kOk;
    // The copier gets the report from the marker onwards and a text that already starts with the
    // prefix.
    String text = prefix;
    const Status status = copy(section, text);
    // Appended before the status is returned, so after a failed copy `out` still gains the prefix
    // and whatever the copier had added. `out` must hold a terminated text on entry.
    std::strcat(out, text.c_str());
    return status;
  });
}

}  // namespace

int EQPX_CopyFoundCornersDataEx(const char* format, const char* report, const char* marker,
                                const char* prefix, char* out) {
  const auto copy = is_json(format) ? copy_corners_from_json_report : copy_corners_from_text_report;
  return copy_found_page(copy, report, marker, prefix, out);
}

int EQPX_CopyFoundCornersData(const char* report, const char* marker, const char* prefix,
                              char* out) {
  return copy_found_page(copy_corners_from_text_report, report, marker, prefix, out);
}

int EQPX_CopyFoundTetragonSidesDataEx(const char* format, const char* report, const char* marker,
                                      const char* prefix, char* out) {
  const auto copy = is_json(format) ? copy_sides_from_json_report : copy_sides_from_text_report;
  return copy_found_page(copy, report, marker, prefix, out);
}

int EQPX_CopyFoundTetragonSidesData(const char* report, const char* marker, const char* prefix,
                                    char* out) {
  return copy_found_page(copy_sides_from_text_report, report, marker, prefix, out);
}

int EQPX_CreateZEPL(char* buffer, int* size, const char* path, const char* image_name,
                    const char* report, void*, eqpx_image_type image, int machine_print,
                    int hand_print) {
  return guarded_when_started([&] {
    EQPX_TRY(required(image_name, report));
    // The size is needed only when there is a buffer to measure.
    if (buffer) EQPX_TRY(required(size));
    // Only the value 1 switches these flags on; 2 or -1 counts as off.
    const InterchangePage page{image_name,         report,         image.width, image.height,
                               machine_print == 1, hand_print == 1};
    // The buffer wins over the path, and the path over a file beside the image. With neither
    // buffer nor path, an image without rows writes nothing and still succeeds. *size is the
    // capacity on entry, and a negative one counts as 0.
    if (buffer) return zepl_write_to_buffer(page, std::span(buffer, std::max(*size, 0)), *size);
    if (path) return zepl_write_to_file(page, path);
    return image.rows ? zepl_write_beside_image(page) : Status::kOk;
  });
}
