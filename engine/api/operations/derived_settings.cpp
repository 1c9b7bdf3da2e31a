#include "engine/api/operations/derived_settings.h"

#include <climits>

#include "engine/core/side_intersection.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

void derive_text_search(TokenContext& context) {
  if (context.is_on("CZoneExtract.Enable")) context.set("CFindText.Enable", 0);
  if (context.is_on("CDetectMpHp.Enable") && context.is_on("CDetectMpHp.DetectSignatures.Bool")) {
    context.set("CFindText.FindHPLines");
  }
}

void derive_report_flags(TokenContext& context) {
  const auto on = [&](std::string_view key) { return context.is_on(key); };
  report_flags& report = context.parsed.report;
  report.graphic_lines |= on("CFindLines.Enable");
  report.barcodes |= on("CBarcode.Enable");
  report.machine_print |=
      (on("CFindText.Enable") && on("CFindText.FindMPLines")) ||
      (on("CRecText.Enable") && on("CRecText.DoRecognitionMP.Bool")) ||
      switch_is_on(context.store, context.store.current_results_bag(), "CZoneExtract.Enable");
  report.hand_print |= (on("CRecText.Enable") && on("CRecText.DoRecognitionHP.Bool")) ||
                       (on("CDetectMpHp.Enable") && on("CFindText.FindHPLines"));
  report.micr |= on("CSkewDetect.process_check_front.Bool") ||
                 on("CRecText.DoRecognitionMICR.Bool") || on("CFindText.FindMICRLine");
  report.mrz |= on("CSkewDetect.process_mrz_doc.Bool") || on("CRecText.DoRecognitionMRZ.Bool") ||
                on("CFindText.FindMRZLines");
}

// Any page can be made bitonal, but only a colour page gray.
void derive_output_format(TokenContext& context) {
  constexpr std::string_view kKey = "output_image_color_format";
  const int wanted = context.get(kKey);
  const bool from_color =
      context.store.get_int(Bag::kFrontSettings, kKey) == static_cast<int>(ColorFormat::kColor);
  if (ColorFormat{wanted} == ColorFormat::kBitonal ||
      (ColorFormat{wanted} == ColorFormat::kGray && from_color)) {
    context.store.set_int(Bag::kFrontSettings, kKey, wanted);
    if (context.parsed.duplex) context.store.set_int(Bag::kBackSettings, kKey, wanted);
  }
}

void derive_scaled_dpi(TokenContext& context) {
  constexpr std::string_view kColorKey = "CSkewDetect.scaled_cg_image_dpi.Int";
  constexpr std::string_view kBitonalKey = "CSkewDetect.scaled_bw_image_dpi.Int";
  if (!context.is_on("CSkewDetect.do_scale_to_dpi.Bool") || context.get(kColorKey) > 0 ||
      context.get(kBitonalKey) > 0) {
    return;
  }
  const int dpi = context.get("CSkewDetect.scaled_image_dpi.Int", 300);
  const bool enhanced = context.is_on("CBinarize.Enhance_Binarization.Int");
  context.set(kColorKey, dpi);
  context.set(kBitonalKey, enhanced ? numeric::truncate(2.0 * dpi) : dpi);
}

void convert_document_size(TokenContext& context) {
  if (!context.is_on("CSkewDetect.document_dim_unit.Int")) return;
  for (const char* key :
       {"CSkewDetect.document_smaller_dim.double", "CSkewDetect.document_larger_dim.double"}) {
    const double size = context.store.get_double(Bag::kDefaults, key).value_or(0);
    context.store.set_double(Bag::kDefaults, key, size * 2.54);
  }
}

}  // namespace

void derive_settings(TokenContext& context) {
  derive_text_search(context);
  derive_report_flags(context);
  derive_output_format(context);
  derive_scaled_dpi(context);
  convert_document_size(context);
}

DpiLimits settle_dpi_limits(TokenContext& context) {
  const auto settle = [&](std::string_view key, int if_absent) {
    const int value = context.get(key, if_absent);
    context.set(key, value);
    return value;
  };
  const bool camera = context.device_type == kPhoneCameraDevice;
  if (legacy_scaling_mode()) context.set("CSkewDetect.min_valid_dpi", kLegacyMinDpi);
  return {.min_valid_dpi = settle("CSkewDetect.min_valid_dpi", camera ? kCameraMinDpi : 25),
          .max_valid_dpi = settle("CSkewDetect.max_valid_dpi", INT_MAX),
          .default_dpi = settle("CSkewDetect.default_dpi", kDefaultDpi),
          .stop_on_invalid_dpi = settle("CSkewDetect.stop_on_invalid_dpi", !camera) == 1};
}

}  // namespace eqpx
