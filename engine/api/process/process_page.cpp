/*
 * Takes one processing call from the operations string to the delivered images and the report.
 * process_page claims the engine and checks the arguments; ProcessingCall then parses the
 * operations into its store, runs the modules over it and finishes the front and, for duplex, the
 * back. The store is what ties the steps together: modules leave images and results there, and the
 * report is written from it. Both sides must be finished before the report, which needs the
 * entries they add. A failing step ends the call with its status.
 */
#include "engine/api/process/process_page.h"

#include "engine/api/exports/boundary.h"
#include "engine/api/files/image_file.h"
#include "engine/api/operations/operations_string.h"
#include "engine/api/process/line_alternatives.h"
#include "engine/api/process/pipeline.h"
#include "engine/api/process/preview_drawing.h"
#include "engine/api/report/side_facts.h"
#include "engine/api/services/label_image.h"
#include "engine/api/text_scan.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/modules/framework/module_context.h"
#include "engine/records/results/stored_page_result.h"

namespace eqpx {
namespace {

constexpr int kSavedQuality = 80;

// The last occurrence counts. The pre-crop relies on this when it appends its clip's offsets to
// operations that may already hold some.
int number_after_last(std::string_view commands, std::string_view token) {
  return parse_int(after_last(commands, token).value_or(""));
}

class ProcessingCall {
 public:
  explicit ProcessingCall(const ProcessRequest& request)
      : request_(request), report_(request.report, request.report_capacity) {
    // Set before run, because Progress copies the callbacks from the store when it is made.
    store_.host = request.host;
  }

  Status run() {
    EQPX_TRY(operations_string_parse(request_.operations, request_.front.input, request_.back.input,
                                     store_, parsed_));
    const RunKind kind = {parsed_.preview, parsed_.duplex};
    Progress progress(store_.host, kind);
    // Counts the parse as the first step.
    EQPX_TRY(progress.advance());
    EQPX_TRY(run_module_pipeline(store_, kind, progress));

    Image* front = module_get_image({store_, PageSide::kFront});
    if (!front) return Status::kImageProcessing;
    // Must come before finish_side, which gives the front image away.
    if (parsed_.draw_preview) preview_canvas_ = draw_preview(store_, *front);
    EQPX_TRY(progress.advance());

    EQPX_TRY(finish_side(PageSide::kFront, request_.front));
    if (parsed_.duplex) EQPX_TRY(finish_side(PageSide::kBack, request_.back));
    EQPX_TRY(write_report());
    deliver_index_image();
    return progress.finish();
  }

 private:
  // Hands the side's image to the host, and prepares its part of the report.
  Status finish_side(PageSide side, const SideImages& images) {
    // The reference holds until the next entry is added, which may move the vector's contents. It
    // must not be kept beyond this call.
    ReportSide& entry = sides_.emplace_back(
        ReportSide{side, parsed_.side(side).format, images.input, images.output});
    Image* result = module_get_image({store_, side});
    if (!result) return Status::kImageProcessing;
    // Copied now, because delivering the result gives its pixels away, while the transform still
    // needs the format.
    const ImageFormat processed = result->format();

    // A back that was merged away is neither delivered nor saved, but its lines and transform
    // still go into the report.
    const bool merged_away =
        side == PageSide::kBack && store_.get_int(Bag::kBackResults, "Sides.Merged") == 1;
    // Leaves the host an empty record if nothing is delivered. Pixels from an earlier call aren't
    // freed here, so the caller must have released them.
    if (images.output) *images.output = {};
    if (!merged_away) {
      // An output record takes precedence: a save path in the operations is looked up only without
      // one.
      EQPX_TRY(images.output ? deliver(side, *result, *images.output) : save(side, *result));
    }
    merge_text_line_alternatives(store_, side);
    return find_way_back(processed, entry);
  }

  Status deliver(PageSide side, Image& result, eqpx_image_type& output) {
    const bool is_front = side == PageSide::kFront;
    // A preview that isn't drawn delivers no front image, and the record stays empty.
    if (is_front && parsed_.preview && !parsed_.draw_preview) return Status::kOk;
    // The pixels pass to the host, which has to release them. The enlarged canvas, if there is
    // one, goes out in place of the front image.
    output = (is_front && !preview_canvas_.empty() ? preview_canvas_ : result).release();
    return Status::kOk;
  }

  Status save(PageSide side, ImageView result) {
    std::optional<String> path;
    EQPX_TRY(find_save_path(parsed_.commands, side, path));
    // No path means that the operations asked for no file, which is no error.
    if (!path) return Status::kOk;

    const std::optional<FileType> type = file_type_from_name(*path, result.bits());
    int reason = 0;  // The report names the file, not the reason.
    const Status status =
        type ? write_image_file(path->c_str(), {*type, kSavedQuality, parsed_.side(side).metadata},
                                result, reason)
             : Status::kUnknownFileType;
    // The failure is printed here because the status ends the call before write_report is reached.
    if (failed(status)) {
      report_.print("\n   Error: Problem %s %s side processed image filename -> %s\n",
                    type ? "with writing" : "unknown file format for",
                    side == PageSide::kFront ? "front" : "back", path->c_str());
    }
    return status;
  }

  // Sets how the report's coordinates relate to the host's original image.
  Status find_way_back(const ImageFormat& processed, ReportSide& entry) const {
    org_transform_type& transform = entry.transform;
    if (entry.is_front()) {
      transform.offset_x = number_after_last(parsed_.commands, "_Adjust_Metadata_for_Offset_X_");
      transform.offset_y = number_after_last(parsed_.commands, "_Adjust_Metadata_for_Offset_Y_");
    }
    // Without this setting the transform carries nothing but the front's offsets from above.
    if (!is_on("Report_Metadata_In_Org_Coord.Bool")) return Status::kOk;

    page_detect_result_type found =
        CSkwDet_LoadResults(store_, settings_bag(entry.side), processed);
    // Detection that worked on a snippet gives coordinates within it, so they are shifted by the
    // snippet's position first.
    if (entry.is_front() && is_on("CSkewDetect.recognize_text_snippet.Bool")) {
      tetragon_translate(found.tetragon_lms, found.snippet_offset_x, found.snippet_offset_y);
      offset_tetragon_sides(found.sides, found.snippet_offset_x, found.snippet_offset_y);
    }
    return determine_org_coordinate_transform(
        found, is_on("CSkewDetect.rectangularize_curvature.Bool", true), processed, entry.source,
        found_orientation(store_, entry.side), transform);
  }

  Status write_report() {
    const String format(
        store_.get_string(Bag::kDefaults, "MetadataFormat.String").value_or(kJsonReportFormat));
    // Any format name other than the JSON one goes to the text writer, which is given the name as
    // well. A missing name means JSON.
    const auto write = format == kJsonReportFormat ? report_write_json : report_write_text;
    return write(store_, {format, parsed_.report, parsed_.preview, sides_}, report_);
  }

  void deliver_index_image() {
    const Image* index = store_.find_image(Bag::kFrontResults, kIndexImage);
    // Made only when the modules left an index image and the host gave a record for it; otherwise
    // the record stays as process_page initialised it.
    if (index && request_.index_output)
      *request_.index_output = render_label_image(*index).release();
  }

  bool is_on(std::string_view name, bool fallback = false) const {
    // Only 1 counts as on; any other stored number is off. The fallback applies when nothing is
    // stored.
    return store_.get_int(Bag::kDefaults, name).value_or(fallback) == 1;
  }

  const ProcessRequest& request_;
  ReportBuffer report_;
  SettingsStore store_;
  ParsedOperations parsed_;
  Image preview_canvas_;
  Vector<ReportSide> sides_;
};

}  // namespace

Status process_page(const ProcessRequest& request) {
  // Held until the function returns, so a caller that makes several passes must not hold the
  // processing claim itself. If the claim fails, the host's records are left untouched.
  const BusyClaim claim(Activity::kProcessing);
  EQPX_TRY(claim.status());
  // Emptied before the remaining checks, so the host finds valid records even when one of those
  // fails.
  if (request.index_output) image_init(*request.index_output);
  if (request.reserved) image_init(*request.reserved);
  EQPX_TRY(required(request.operations, request.report));
  if (!engine_is_started()) return Status::kNotInitialized;
  return ProcessingCall(request).run();
}

}  // namespace eqpx
