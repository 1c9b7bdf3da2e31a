#include "engine/api/operations/plain_tokens.h"

#include <algorithm>
#include <array>

#include "engine/api/operations/token_values.h"
#include "engine/records/barcode.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

void set_for_both_sides(TokenContext& context, std::string_view key) {
  context.store.set_int(Bag::kFrontResults, key, 1);
  context.store.set_int(Bag::kBackResults, key, 1);
}

Status skip_page_detection(TokenContext& context, std::string_view) {
  set_for_both_sides(context, "CSkewDetect.page_already_deskewed_and_cropped");
  return Status::kOk;
}

Status fill_background(TokenContext& context, std::string_view) {
  set_for_both_sides(context, "CSBkgFil.Enable");
  if (context.has("_DoContourCleaning_")) set_for_both_sides(context, "CSBkgDet.Do_Contour.Bool");
  return Status::kOk;
}

Status store_in_range(TokenContext& context, std::string_view key, int number, Interval range) {
  if (!range.contains(number)) return Status::kOperationsString;
  context.set(key, number);
  return Status::kOk;
}

Status store_length(TokenContext& context, std::string_view key, std::string_view value) {
  double length = 0;
  if (!scan_finite(value, length) || length <= 0) return Status::kOperationsString;
  context.store.set_double(Bag::kDefaults, key, length);
  return Status::kOk;
}

Status read_barcode_limit(TokenContext& context, std::string_view value) {
  return store_in_range(context, "CBarcode.BarPerPageMax.Int",
                        std::min(parse_int(value), kMaxBarcodes), {1, kMaxBarcodes});
}

Status read_dimension_unit(TokenContext& context, std::string_view value) {
  return store_in_range(context, "CSkewDetect.document_dim_unit.Int", parse_int(value), {0, 1});
}

Status read_smaller_dimension(TokenContext& context, std::string_view value) {
  return store_length(context, "CSkewDetect.document_smaller_dim.double", value);
}

Status read_larger_dimension(TokenContext& context, std::string_view value) {
  return store_length(context, "CSkewDetect.document_larger_dim.double", value);
}

Status read_sharpening(TokenContext& context, std::string_view value) {
  const int strength = parse_int(value);
  if (strength < 1 || strength > 3) return Status::kOperationsString;
  context.set("CSharpen.Slider_Pos.Int", 4 / strength);
  return Status::kOk;
}

struct PlainToken {
  std::string_view name;
  std::array<std::string_view, 4> switches{};    // Set to 1.
  std::array<std::string_view, 2> count_keys{};  // Set to the value, an integer of 1 or more.
  bool report_flags::*section = nullptr;
  Status (*read)(TokenContext& context, std::string_view value) = nullptr;
  bool ignored_in_preview = false;
};

// Applied in this order.
constexpr PlainToken kPlainTokens[] = {
    {"_ProcessCheckFront_", {"CSkewDetect.process_check_front.Bool"}},
    {"_ProcessCheckBack_", {"CSkewDetect.process_check_back.Bool"}},
    {"_ProcessMrzDoc_",
     {"CSkewDetect.process_mrz_doc.Bool", "CFindText.FindMRZLines",
      "CRecText.DoRecognitionMRZ.Bool"}},
    {"_DoCropCorrection_", {"auto_crop"}},
    {"_DoSkewCorrectionPage_", {"auto_deskew", "auto_deskew_edges"}},
    {"_DoSkewCorrectionAlt_", {"auto_deskew", "auto_deskew_content"}},
    {.name = "_DoNoPageDetection_", .read = skip_page_detection},
    {.name = "_DoScaleAfterPageDetection_",
     .switches = {"CSkewDetect.scale_image_down.Bool"},
     .count_keys = {"CSkewDetect.scale_down_factor.Int"}},
    {"_DoAbortIfPageReject_", {"CSkewDetect.abort_if_page_reject.Bool"}},
    {.name = "_DoBarcodeDetection_",
     .switches = {"CBarcode.Enable"},
     .section = &report_flags::barcodes,
     .read = barcode_symbology_list_parse},
    {.name = "_BarcodeSearchDirection_", .read = barcode_search_directions_parse},
    {.name = "_BarcodeMaxPerImage_", .read = read_barcode_limit},
    {"_DoHealthAnalysis_", {"CHealth.Enable"}},
    {"_DoRectangularizationDetection_", {"CSkewDetect.do_rectangularization_detection.Bool"}},
    {.name = "_DoBlurAndIlluminationCheck_",
     .switches = {"CSkewDetect.do_blur_check.Bool", "CSkewDetect.do_illumination_check.Bool"},
     .ignored_in_preview = true},
    {"_DoRectangularization_",
     {"CSkewDetect.do_rectangularization_detection.Bool",
      "CSkewDetect.do_rectangularization.Bool"}},
    {"_MetadataCoordinatesInOrgImage_", {"Report_Metadata_In_Org_Coord.Bool"}},
    {"_DoIlluminationCorrection_", {"CSkewDetect.correct_illumination.Bool"}},
    {"_DoColorDetection_", {"ColorDetect.Enable"}},
    {"_DoColorDropOut_", {"CColrDrp.Enable"}},
    {"_DoEdgeCleanup_", {"EdgeCleanup.enable"}},
    {.name = "_DoRegionClip_", .switches = {"QPX.ManualClip.Enable"}, .read = region_clip_parse},
    {"_DoBlankPageDetection_", {"QPX.Blank.Page.Deletion.Enable"}},
    {.name = "_DoScannerBkgFill_", .read = fill_background},
    {"_DoHoleFill_", {"QPX.Fill.Holes.Enable"}},
    {.name = "_DocDimUnit_", .read = read_dimension_unit},
    {.name = "_DocDimSmall_", .read = read_smaller_dimension},
    {.name = "_DocDimLarge_", .read = read_larger_dimension},
    {.name = "_Do90DegreeRotation_", .switches = {"CRotate.Enable"}, .read = rotation_parse},
    {"_DoBackgroundSmoothing_", {"Color.BackgroundBleach.Enable"}},
    {"_DoZoneMasking_", {"CZoneExtract.Enable"}},
    {.name = "_ExtractedFields_", .read = extracted_fields_parse},
    {.name = "_DoFindGraphicLines_",
     .switches = {"CFindLines.Enable"},
     .section = &report_flags::graphic_lines},
    {"_DoRemoveGraphicLines_", {"CFindLines.Enable", "CFindLines.RemoveLines.Bool"}},
    {.name = "_DoFindTextMP_",
     .switches = {"CFindText.Enable", "CFindText.FindMPLines"},
     .section = &report_flags::machine_print},
    {.name = "_DoRecognizeTextMP_",
     .switches = {"CFindText.Enable", "CRecText.Enable", "CFindText.FindMPLines",
                  "CRecText.DoRecognitionMP.Bool"},
     .section = &report_flags::machine_print},
    {.name = "_DoFindTextHP_",
     .switches = {"CDetectMpHp.Enable", "CFindText.FindHPLines"},
     .section = &report_flags::hand_print},
    {.name = "_DoRecognizeTextHP_",
     .switches = {"CDetectMpHp.Enable", "CFindText.FindHPLines", "CRecText.DoRecognitionHP.Bool"},
     .section = &report_flags::hand_print},
    {.name = "_DoFindTextMICR_",
     .switches = {"CFindText.FindMICRLine"},
     .section = &report_flags::micr},
    {.name = "_DoRecognizeTextMICR_",
     .switches = {"CRecText.DoRecognitionMICR.Bool"},
     .section = &report_flags::micr},
    {.name = "_DoFindTextMRZ_",
     .switches = {"CFindText.FindMRZLines"},
     .section = &report_flags::mrz},
    {.name = "_DoRecognizeTextMRZ_",
     .switches = {"CRecText.DoRecognitionMRZ.Bool"},
     .section = &report_flags::mrz},
    {.name = "_DoSharpen_", .switches = {"CSharpen.Enable"}, .read = read_sharpening},
    {.name = "_DoDespeck_",
     .switches = {"Despeckle_enable_despeckle"},
     .count_keys = {"Despeckle.speckle_width", "Despeckle.speckle_height"}},
    {.name = "_DoScaleCGImageToDPI_",
     .switches = {"CSkewDetect.do_scale_to_dpi.Bool"},
     .count_keys = {"CSkewDetect.scaled_cg_image_dpi.Int"},
     .ignored_in_preview = true},
    {.name = "_DoScaleBWImageToDPI_",
     .switches = {"CSkewDetect.do_scale_to_dpi.Bool"},
     .count_keys = {"CSkewDetect.scaled_bw_image_dpi.Int"},
     .ignored_in_preview = true},
    {.name = "_FinalImageDPI_",
     .count_keys = {"CFinalImg.final_image_dpi.Int"},
     .ignored_in_preview = true},
    {.name = "_FinalImageSmallerPixelDim_",
     .count_keys = {"CFinalImg.final_image_smaller_pixel_dim.Int"},
     .ignored_in_preview = true},
    {.name = "_FinalImageLargerPixelDim_",
     .count_keys = {"CFinalImg.final_image_larger_pixel_dim.Int"},
     .ignored_in_preview = true},
    {.name = "_DoScaleImageToDPI_",
     .switches = {"CSkewDetect.do_scale_to_dpi.Bool"},
     .count_keys = {"CSkewDetect.scaled_image_dpi.Int"},
     .ignored_in_preview = true},
    {"_DoMergeFrontBack_", {"Merge.Sides"}},
    {.name = "_UsePrecropROI_",
     .switches = {"CSkewDetect.use_precrop_roi"},
     .read = precrop_roi_parse},
    {.name = "_RecognizeTextSnippet_",
     .switches = {"CFindText.Enable", "CRecText.Enable", "CFindText.FindMPLines",
                  "CRecText.DoRecognitionMP.Bool"},
     .section = &report_flags::machine_print,
     .read = text_snippet_parse},
};

Status apply(TokenContext& context, const PlainToken& token) {
  const OptionalText value = context.value_of(token.name);
  if (!value || (token.ignored_in_preview && context.parsed.preview)) return Status::kOk;
  for (std::string_view key : token.switches) {
    if (!key.empty()) context.set(key);
  }
  for (std::string_view key : token.count_keys) {
    if (!key.empty()) EQPX_TRY(store_in_range(context, key, parse_int(*value), {1, INT32_MAX}));
  }
  if (token.section) context.parsed.report.*token.section = true;
  return token.read ? token.read(context, *value) : Status::kOk;
}

void apply_preview(TokenContext& context) {
  enum : int { kDraw = 1, kCheckBlur = 2, kCheckIllumination = 4, kAllOptions = 7 };
  const OptionalText value = context.value_of("_DoPreview_");
  context.parsed.preview = value.has_value();
  context.set("CSkewDetect.do_preview.Bool", value.has_value());
  if (!value) return;

  const int options = !value->empty() && is_digit(value->front()) ? parse_int(*value) : kAllOptions;
  context.parsed.draw_preview = options & kDraw;
  context.set("CSkewDetect.do_rectangularization.Bool", 0);
  context.set("CSkewDetect.correct_illumination.Bool", 0);
  context.set("CSkewDetect.do_scale_to_dpi.Bool", 0);
  if (context.device_type != kPhoneCameraDevice) return;
  if (options & kCheckBlur) context.set("CSkewDetect.do_blur_check.Bool");
  if (options & kCheckIllumination) context.set("CSkewDetect.do_illumination_check.Bool");
  context.set("EdgeCleanup.enable", 0);
}

// Unless a token asks otherwise, a side keeps its depth.
void describe_side(TokenContext& context, PageSide side) {
  const int bits = context.parsed.side(side).format.bits;
  const ColorFormat format = bits == 1   ? ColorFormat::kBitonal
                             : bits == 8 ? ColorFormat::kGray
                                         : ColorFormat::kColor;
  if (bits == 1) context.store.set_int(results_bag(side), "Inverted.Bitonal.Image", 1);
  context.store.set_int(results_bag(side), "input_image_color_format", static_cast<int>(format));
  context.store.set_int(settings_bag(side), "output_image_color_format", static_cast<int>(format));
}

void apply_fixed_settings(TokenContext& context) {
  describe_side(context, PageSide::kFront);
  context.store.set_int(Bag::kFrontSettings, "front_side.Bool", 1);
  if (context.parsed.duplex) {
    describe_side(context, PageSide::kBack);
    context.set("scan_duplex");
  }
  context.set("CSkwDet.PageDetection.Bool");
  context.set("QPX.Plus.Features.Enable");
  for (const char* key : {"auto_crop", "auto_deskew", "auto_deskew_edges", "auto_deskew_content"}) {
    context.set(key, 0);
  }
}

// Of the three tokens, the one that stands last decides.
void apply_output_type(TokenContext& context) {
  const auto position = [&](std::string_view token) {
    return static_cast<ptrdiff_t>(context.parsed.commands.rfind(token));  // -1 if absent.
  };
  const ptrdiff_t gray = position("_DoGrayOutput_");
  const ptrdiff_t plain = position("_DoBinarization_");
  const ptrdiff_t enhanced = position("_DoEnhancedBinarization_");
  if (std::max(plain, enhanced) > gray) {
    context.set("output_image_color_format", static_cast<int>(ColorFormat::kBitonal));
    if (enhanced > plain) context.set("CBinarize.Enhance_Binarization.Int");
  } else if (gray >= 0 && context.parsed.front.format.bits == 24) {
    context.set("output_image_color_format", static_cast<int>(ColorFormat::kGray));
  }
}

}  // namespace

Status apply_plain_tokens(TokenContext& context) {
  apply_preview(context);
  apply_fixed_settings(context);
  apply_output_type(context);
  for (const PlainToken& token : kPlainTokens) EQPX_TRY(apply(context, token));
  return Status::kOk;
}

bool is_plain_token(std::string_view text) {
  return std::ranges::count(kPlainTokens, text, &PlainToken::name) > 0;
}

}  // namespace eqpx
