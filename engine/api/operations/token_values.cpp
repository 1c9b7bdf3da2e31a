#include "engine/api/operations/token_values.h"

#include <algorithm>
#include <array>

#include "engine/modules/geometry/rotation.h"
#include "engine/records/settings/given_page_keys.h"
#include "engine/records/settings/precrop_roi.h"

namespace eqpx {
namespace {

struct Symbology {
  Interval codes;
  std::string_view key;
};

constexpr Symbology kSymbologies[] = {
    {{1, 1}, "CBarcode.BC_128.Bool"},
    {{2, 3}, "CBarcode.BC_EAN.Bool"},
    {{4, 4}, "CBarcode.BC_UPC_A.Bool"},
    {{5, 5}, "CBarcode.BC_UPC_E.Bool"},
    {{6, 6}, "CBarcode.BC_3of9.Bool"},
    {{7, 7}, "CBarcode.BC_I2of5.Bool"},
    {{8, 8}, "CBarcode.BC_CODE93.Bool"},
    {{9, 9}, "CBarcode.BC_CODABAR.Bool"},
    {{10, 15}, "CBarcode.BC_PatchCodeAll.Bool"},
    {{16, 16}, "CBarcode.BC_POSTNET.Bool"},
    {{23, 23}, "CBarcode.BC_L2of5.Bool"},
    {{102, 102}, "CBarcode.BC_PDF417.Bool"},
    {{103, 103}, "CBarcode.BC_QRCODE.Bool"},
};

// By bit, from the lowest.
constexpr std::string_view kSearchDirectionKeys[] = {
    "CBarcode.Search_0_Degrees.Bool",
    "CBarcode.Search_180_Degrees.Bool",
    "CBarcode.Search_90_Degrees.Bool",
    "CBarcode.Search_270_Degrees.Bool",
};

constexpr std::string_view kClipKeys[] = {
    "QPX.ManualClip.Left",
    "QPX.ManualClip.Width",
    "QPX.ManualClip.Top",
    "QPX.ManualClip.Height",
};

constexpr const char* kFieldBoxKeys[] = {
    "CZoneExtract.Field.bbX1",
    "CZoneExtract.Field.bby1",
    "CZoneExtract.Field.bbX2",
    "CZoneExtract.Field.bby2",
};

// Numbers that the list lacks are stored as 0.
void store_doubles(SettingsStore& store, Bag bag, std::span<const std::string_view> keys,
                   std::string_view list) {
  Vector<double> numbers(keys.size());
  scan_list<double>(list, numbers);
  for (size_t i = 0; i < keys.size(); ++i) store.set_double(bag, keys[i], numbers[i]);
}

Status barcode_symbology_enable(TokenContext& context, int code) {
  for (const Symbology& symbology : kSymbologies) {
    if (!symbology.codes.contains(code)) continue;
    context.set(symbology.key);
    return Status::kOk;
  }
  return Status::kOperationsString;
}

}  // namespace

Status barcode_symbology_list_parse(TokenContext& context, std::string_view value) {
  constexpr int kMaxCodes = 100;
  std::string_view list = cut_at_pattern(value, "_");
  for (int i = 0; i < kMaxCodes; ++i) {
    EQPX_TRY(barcode_symbology_enable(context, parse_int(list)));
    if (!skip_past(list, ",")) break;
    skip_any_of(list, " ");
    if (list.empty()) break;
  }
  return Status::kOk;
}

Status barcode_search_directions_parse(TokenContext& context, std::string_view value) {
  if (!token_value_is_integer(value)) return Status::kOperationsString;
  int bits = parse_int(value);
  for (std::string_view key : kSearchDirectionKeys) {
    if (bits & 1) context.set(key);
    bits >>= 1;
  }
  return Status::kOk;
}

Status region_clip_parse(TokenContext& context, std::string_view value) {
  for (std::string_view key : kClipKeys) {
    int number = 0;
    scan_number(value, number);
    context.set(key, number);
  }
  return Status::kOk;
}

Status rotation_parse(TokenContext& context, std::string_view value) {
  if (!token_value_is_integer(value)) return Status::kOperationsString;
  const int code = parse_int(value);
  if (code >= 10) return Status::kImageParam;
  if (code >= 4) {
    context.set("DetectOrientation.Enable");
    context.set("DetectOrientation.AdditionalRotation", code < 8 ? code - 4 : code);
    return Status::kOk;
  }
  context.set(found_orientation_key(PageSide::kFront), code);
  // Seen from behind, the sheet turns the other way.
  if (context.parsed.duplex) context.set(found_orientation_key(PageSide::kBack), (4 - code) % 4);
  return Status::kOk;
}

Status extracted_fields_parse(TokenContext& context, std::string_view value) {
  const int count = parse_int(value);
  context.set("CZoneExtract.NumFoundFields.Int", count);
  for (int i = 0; i < count; ++i) {
    const OptionalText label = skip_past(value, ",") ? take_until(value, ",") : std::nullopt;
    std::array<int, 4> box{};
    if (!label || scan_list<int>(value, box) < box.size()) return Status::kOperationsString;
    context.store.set_string(Bag::kDefaults,
                             format_text("%s.%02d.String", "CZoneExtract.Field.Label", i),
                             label->substr(0, kMaxWordLength));
    for (size_t k = 0; k < box.size(); ++k) {
      context.set(format_text("%s.%02d.Int", kFieldBoxKeys[k], i), box[k]);
    }
  }
  return Status::kOk;
}

Status precrop_roi_parse(TokenContext& context, std::string_view value) {
  store_doubles(context.store, Bag::kDefaults, kRoiKeys, value);
  return Status::kOk;
}

Status text_snippet_parse(TokenContext& context, std::string_view value) {
  std::array<int, 4> box{};
  const size_t given = scan_list<int>(value, box);
  for (size_t i = 0; i < given; ++i) context.set(kSnippetKeys[i], box[i]);
  context.set("CSkewDetect.recognize_text_snippet.Bool");
  context.set("Advanced_Threshold_Dot_Matrix_Image_Enable", 0);
  context.set("CSkewDetect.correct_illumination.Bool", 0);
  return Status::kOk;
}

void external_geometry_parse(TokenContext& context, PageSide side) {
  const auto read = [&](std::string_view token, std::string_view switch_key,
                        std::span<const std::string_view> keys) {
    const OptionalText value = context.value_of(token);
    if (!value) return;
    context.store.set_int(results_bag(side), switch_key, 1);
    store_doubles(context.store, results_bag(side), keys, *value);
  };
  const bool front = side == PageSide::kFront;
  read(front ? "_ExternalCornersFront_" : "_ExternalCornersBack_",
       "CSkewDetect.use_external_page_corners.Bool", kExternalCornerKeys);
  read(front ? "_ExternalTetragonSidesFront_" : "_ExternalTetragonSidesBack_",
       "CSkewDetect.use_external_tetragon_sides.Bool", kExternalSideKeys);
}

}  // namespace eqpx
