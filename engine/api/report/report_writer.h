// Writes what the modules left in the store as the page's report, in JSON or in plain text.
#pragma once

#include <span>
#include <string_view>

#include "engine/api/report/report_format.h"
#include "engine/core/settings_store.h"
#include "engine/core/text.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx {

// The host's buffer. Text is added after what it already holds, a whole piece at a time; once a
// piece does not fit, nothing more is added.
class ReportBuffer {
 public:
  ReportBuffer(char* text, int capacity);

  void append(std::string_view piece);
  [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);

  // kMetadataOverflow if a piece was left out.
  Status status() const { return status_; }

 private:
  std::span<char> rest_;  // From the terminator on.
  Status status_ = Status::kOk;
};

struct ReportSide {
  PageSide side = PageSide::kFront;
  ImageFormat source;                      // Of the image that entered the pipeline.
  const eqpx_image_type* input = nullptr;  // The host's records, where it gave them.
  const eqpx_image_type* output = nullptr;
  org_transform_type transform;

  bool is_front() const { return side == PageSide::kFront; }
};

struct ReportRequest {
  std::string_view format = kJsonReportFormat;
  report_flags flags;
  bool preview = false;
  std::span<const ReportSide> sides;  // The front, then the back of a duplex page.
};

// Also fails if a point cannot be mapped back to the original image.
Status report_write_json(SettingsStore& store, const ReportRequest& request, ReportBuffer& out);
Status report_write_text(SettingsStore& store, const ReportRequest& request, ReportBuffer& out);

}  // namespace eqpx
