#include "engine/api/operations/operations_string.h"

#include <algorithm>
#include <cstdlib>

#include "engine/api/files/image_file.h"
#include "engine/api/host_image.h"
#include "engine/api/operations/camera_settings.h"
#include "engine/api/operations/derived_settings.h"
#include "engine/api/operations/external_results.h"
#include "engine/api/operations/loader_tokens.h"
#include "engine/api/operations/plain_tokens.h"
#include "engine/api/operations/token_values.h"
#include "engine/core/page_fit.h"
#include "engine/core/side_intersection.h"
#include "engine/modules/framework/module_context.h"
#include "engine/records/results/stored_lists.h"

namespace eqpx {
namespace {

constexpr size_t kMaxImagePathLength = 254;
constexpr int kMetadataCapacity = 2000;

OptionalText image_path(std::string_view value) {
  const OptionalText path = take_bracketed(value);
  return path && path->size() <= kMaxImagePathLength ? path : std::nullopt;
}

// The host's pixels are read where they are unless their rows are laid out otherwise than the
// engine's own, whose padding some passes read; a step that changes them works on a copy.
Image borrow_host_image(ImageView input) {
  return input.stride() == default_stride(input.format()) ? Image::borrow(input)
                                                          : image_create_copy(input);
}

// `image` stays empty if the side has none.
Status fetch_image(const eqpx_image_type* input, PageSide side, ParsedOperations& parsed,
                   Image& image) {
  const char* token = side == PageSide::kFront ? "_LoadFrontImage_" : "_LoadBackImage_";
  if (input && input->rows) {
    EQPX_TRY(check_host_image(*input));
    image = borrow_host_image(ImageView(*input));
  } else if (const OptionalText path = image_path(after_first(parsed.commands, token).value_or(""));
             path && !input) {
    LoadedImage loaded;
    EQPX_TRY(
        read_image_file(String(*path).c_str(), {.metadata_capacity = kMetadataCapacity}, loaded));
    image = std::move(loaded.image);
    parsed.side(side).metadata = std::move(loaded.metadata);
  }
  parsed.side(side).format = image.format();
  return Status::kOk;
}

void store_external_results(TokenContext& context, PageSide side, ExternalResults results) {
  context.parsed.report.barcodes |= !results.barcodes.empty();
  context.parsed.report.machine_print |= !results.text_lines.lines.empty();
  CBarcode_SaveResults(context.store, results_bag(side), std::move(results.barcodes));
  CFindText_SaveResults(context.store, results_bag(side), std::move(results.text_lines));
}

Status read_device_type(TokenContext& context) {
  if (const OptionalText value = context.value_of("_DeviceType_")) {
    if (!token_value_is_integer(*value)) return Status::kOperationsString;
    context.device_type = parse_int(*value);
  }
  context.set("CSkewDetect.Device_Type.Int", context.device_type);
  return Status::kOk;
}

void read_report_format(TokenContext& context) {
  const OptionalText value = context.value_of("_MetadataFormat_");
  if (!value) return;
  const auto named = std::ranges::find_if(
      kReportFormats, [&](std::string_view format) { return contains(*value, format); });
  context.store.set_string(Bag::kDefaults, "MetadataFormat.String",
                           named != std::end(kReportFormats) ? *named : "");
}

// Later stages override earlier ones, so a loaded setting outranks any token.
Status read_settings(TokenContext& context) {
  EQPX_TRY(splice_token_files(context.parsed.commands));
  EQPX_TRY(read_device_type(context));
  read_report_format(context);
  external_geometry_parse(context, PageSide::kFront);
  external_geometry_parse(context, PageSide::kBack);
  if (context.device_type == kPhoneCameraDevice) apply_camera_settings(context);
  EQPX_TRY(apply_plain_tokens(context));
  EQPX_TRY(apply_settings_loaders(context.parsed.commands, context.store));
  derive_settings(context);
  return Status::kOk;
}

Status settle_resolution(TokenContext& context, Image& front, Image& back) {
  const DpiLimits limits = settle_dpi_limits(context);
  for (Image* image : {&front, &back}) {
    if (image->empty()) continue;
    if (context.device_type == kPhoneCameraDevice) {
      // A camera's own figure means nothing: take the photograph to show a letter-size page.
      const int dpi = std::max(image_fit_scale(110, 85, *image),
                               legacy_scaling_mode() ? kCameraMinDpi : limits.min_valid_dpi);
      image->set_dpi(dpi, dpi);
    }
    EQPX_TRY(image_check_params(limits, *image));
  }
  if (!back.empty()) {
    if (front.x_dpi() != back.x_dpi() || front.y_dpi() != back.y_dpi()) return Status::kBadDpi;
    if (std::abs(front.width() - back.width()) > front.x_dpi() / 10) return Status::kBadWidthHeight;
  }
  if (legacy_scaling_mode() && std::min(front.x_dpi(), front.y_dpi()) < kLegacyMinDpi) {
    front.set_dpi(kDefaultDpi, kDefaultDpi);
  }
  return Status::kOk;
}

void store_image(TokenContext& context, PageSide side, Image image) {
  context.parsed.side(side).format = image.format();
  if (!image.empty()) context.store.set_image(results_bag(side), kPageImage, std::move(image));
}

}  // namespace

Status operations_string_parse(std::string_view operations, const eqpx_image_type* front_input,
                               const eqpx_image_type* back_input, SettingsStore& store,
                               ParsedOperations& parsed) {
  parsed = {};
  EQPX_TRY(store.host.check_abort());
  SplitOperations split;
  EQPX_TRY(split_external_results(operations, split));
  parsed.commands = std::move(split.commands);
  TokenContext context{store, parsed};
  set_legacy_scaling_mode(context.has("_ScalingMode_2.4"));

  Image front;
  Image back;
  EQPX_TRY(fetch_image(front_input, PageSide::kFront, parsed, front));
  EQPX_TRY(fetch_image(back_input, PageSide::kBack, parsed, back));
  if (front.empty()) return Status::kFileOpen;
  parsed.duplex = !back.empty();

  store_external_results(context, PageSide::kFront, std::move(split.front));
  store_external_results(context, PageSide::kBack, std::move(split.back));
  EQPX_TRY(read_settings(context));
  EQPX_TRY(settle_resolution(context, front, back));
  store_image(context, PageSide::kFront, std::move(front));
  store_image(context, PageSide::kBack, std::move(back));
  return Status::kOk;
}

Status find_save_path(std::string_view commands, PageSide side, std::optional<String>& path) {
  path.reset();
  const OptionalText value =
      after_first(commands, side == PageSide::kFront ? "_SaveFrontImage_" : "_SaveBackImage_");
  if (!value) return Status::kOk;
  const OptionalText name = image_path(*value);
  if (!name) return Status::kOperationsString;
  path = *name;
  return Status::kOk;
}

}  // namespace eqpx
