#include "engine/records/settings/zone_settings.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/records/network_slots.h"
#include "engine/records/settings/stored_value.h"
#include "engine/records/settings/text_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {
namespace {

using Settings = zone_extract_settings_type;
using Card = payment_card_settings_type;
using Zone = zone_settings_type;
using Line = zone_line_settings_type;
using Hints = zone_line_hints;

constexpr SettingRules kSwitch = {.min = 0, .max = 1};

// Text beyond these lengths is cut off.
constexpr size_t kMaxNameLength = 63;
constexpr size_t kMaxOptionsLength = 199;
constexpr size_t kMaxListLength = 255;

constexpr int kMaxGroups = 10;
constexpr int kMaxExpiryYears = 99;

constexpr Setting<Settings> kKeys[] = {
    {"CZoneExtract.UseExactBB.Int", &Settings::use_exact_bb, false},
    {"CZoneExtract.MaxNumSamples.Int", &Settings::max_num_samples, 35},
    {"CZoneExtract.PerformRecognition", &Settings::perform_recognition, false, kSwitch},
    {"CZoneExtract.ReportEmptyFields", &Settings::report_empty_fields, false},
    {"CZoneExtract.Bitdepth.Int", &Settings::bitdepth, 1},
    {"CZoneExtract.AspectRatio.Double", &Settings::aspect_ratio, -1.0},
};

constexpr Setting<Card> kCardKeys[] = {
    {"CZoneExtract.TryAltOrientation", &Card::try_alt_orientation, true},
    {"CZoneExtract.ValidExpYearStart.Int", &Card::valid_exp_year_start, 2016},
    {"CZoneExtract.ValidExpYearStop.Int", &Card::valid_exp_year_stop, 2027},
    {"CZoneExtract.AllowCCNumAMEX465", &Card::allow_amex_465, true},
    {"CZoneExtract.AllowCCNumVISA4444", &Card::allow_visa_4444, true},
    {"CZoneExtract.AllowCCNumMC4444", &Card::allow_mc_4444, true},
    {"CZoneExtract.AllowCCNumDISCOVER4444", &Card::allow_discover_4444, true},
    {"CZoneExtract.AllowCCNumVISA4333", &Card::allow_visa_4333, false},
    {"CZoneExtract.AllowCCNumMC4333", &Card::allow_mc_4333, false},
    {"CZoneExtract.AllowCCExpPattern14", &Card::allow_exp_pattern_14, true},
    {"CZoneExtract.AllowCCExpPattern11", &Card::allow_exp_pattern_11, true},
    {"CZoneExtract.AllowCCExpPattern8", &Card::allow_exp_pattern_8, true},
    {"CZoneExtract.AllowCCExpPattern5", &Card::allow_exp_pattern_5, true},
    {"CZoneExtract.CC_CheckDigitMatch_TryTwoWeakest", &Card::try_two_weakest, false},
    {"CZoneExtract.CC_CheckDigitMatch_TryThreeWeakest", &Card::try_three_weakest, false},
    {"CZoneExtract.CC_CheckDigitMatch_TryThirdChoice", &Card::try_third_choice, false},
    {"CZoneExtract.CC_CheckDigitMatch_TrySecondWeakest", &Card::try_second_weakest, false},
};

constexpr std::string_view kDefault4444Prefixes =
    "3528,3529,353,354,355,356,357,358,4,50,51,52,53,54,55,222,23,24,25,26,271,2720,6011,64,65";
constexpr std::string_view kDefault465Prefixes = "34,37";

// The keys of a zone go on with its number: "CZoneExtract.Invert.03.Int".
constexpr Setting<Zone> kZoneKeys[] = {
    {"CZoneExtract.ShrinkZone", &Zone::shrink_zone, true, kSwitch},
    {"CZoneExtract.Invert", &Zone::invert, false, kSwitch},
    {"CZoneExtract.Intermittent", &Zone::intermittent, false, kSwitch},
    {"CZoneExtract.FixedPitch", &Zone::fixed_pitch, false, kSwitch},
    {"CZoneExtract.KeepEndComma", &Zone::keep_end_comma, false, kSwitch},
    {"CZoneExtract.MixedDigitAlpha", &Zone::mixed_digit_alpha, false, kSwitch},
    {"CZoneExtract.ProjX1", &Zone::proj_x1, 0},
    {"CZoneExtract.MaxShiftX", &Zone::max_shift_x, 0},
    {"CZoneExtract.MaxShiftY", &Zone::max_shift_y, 0},
    {"CZoneExtract.Color", &Zone::color, kNeutralZoneColor},
};

constexpr Setting<Zone> kCardZoneKeys[] = {
    {"CZoneExtract.Penalty_Coe", &Zone::penalty_coe, 0},
    {"CZoneExtract.Binarization_Method", &Zone::binarization_method, 0},
    {"CZoneExtract.Alt_Binarization_Method", &Zone::alt_binarization_method, 3},
};

constexpr Keys<4> kBoxKeys = {"CZoneExtract.bbX1", "CZoneExtract.bbY1", "CZoneExtract.bbX2",
                              "CZoneExtract.bbY2"};
constexpr Keys<4> kMaxBoxKeys = {"CZoneExtract.Max_bbX1", "CZoneExtract.Max_bbY1",
                                 "CZoneExtract.Max_bbX2", "CZoneExtract.Max_bbY2"};
constexpr Keys<4> kFoundBoxKeys = {"CZoneExtract.Field.bbX1", "CZoneExtract.Field.bby1",
                                   "CZoneExtract.Field.bbX2", "CZoneExtract.Field.bby2"};
constexpr Keys<3> kZoneWeightKeys = {"CZoneExtract.WeiRedToGray", "CZoneExtract.WeiGreenToGray",
                                     "CZoneExtract.WeiBlueToGray"};
constexpr Keys<3> kLineWeightKeys = {"CZoneExtract.LineWeiRedToGray",
                                     "CZoneExtract.LineWeiGreenToGray",
                                     "CZoneExtract.LineWeiBlueToGray"};

struct GateKeys {
  zone_color_gate Zone::*gate;
  Keys<3> min_median_max;
};

constexpr GateKeys kGateKeys[] = {
    {&Zone::red, {"CZoneExtract.Min_R", "CZoneExtract.Median_R", "CZoneExtract.Max_R"}},
    {&Zone::green, {"CZoneExtract.Min_G", "CZoneExtract.Median_G", "CZoneExtract.Max_G"}},
    {&Zone::blue, {"CZoneExtract.Min_B", "CZoneExtract.Median_B", "CZoneExtract.Max_B"}},
    {&Zone::delta_rg,
     {"CZoneExtract.Min_Delta_RG", "CZoneExtract.Median_Delta_RG", "CZoneExtract.Max_Delta_RG"}},
    {&Zone::delta_rb,
     {"CZoneExtract.Min_Delta_RB", "CZoneExtract.Median_Delta_RB", "CZoneExtract.Max_Delta_RB"}},
    {&Zone::delta_gb,
     {"CZoneExtract.Min_Delta_GB", "CZoneExtract.Median_Delta_GB", "CZoneExtract.Max_Delta_GB"}},
};

// The keys of a line go on with both numbers: "CZoneExtract.LineHeight.03.00.Int".
constexpr Setting<Line> kLineKeys[] = {
    {"CZoneExtract.LineOffsetX", &Line::offset_x, 0},
    {"CZoneExtract.LineOffsetY", &Line::offset_y, 0},
    {"CZoneExtract.LineHeight", &Line::height, 0},
    {"CZoneExtract.LineMidY", &Line::mid_y, 0},
    {"CZoneExtract.LineMedianX1", &Line::median_x1, 0},
    {"CZoneExtract.LineMedianX2", &Line::median_x2, 0},
    {"CZoneExtract.LineMedianY1", &Line::median_y1, 0},
    {"CZoneExtract.LineMedianY", &Line::median_y, 0},
    {"CZoneExtract.LineMedianY2", &Line::median_y2, 0},
    {"CZoneExtract.LineFixedWidth", &Line::fixed_width, 0},
    {"CZoneExtract.LineConstantWidth", &Line::constant_width, 0},
    {"CZoneExtract.LineMarginTop", &Line::margin_top, 5},
    {"CZoneExtract.LineMarginBot", &Line::margin_bot, 5},
    {"CZoneExtract.LineIgnore", &Line::ignore, false, kSwitch},
    {"CZoneExtract.LineSkipOCR", &Line::skip_ocr, false, kSwitch},
    {"CZoneExtract.LineMinLatinPerc", &Line::min_latin_perc, 100},
};

constexpr Setting<Hints> kHintKeys[] = {
    {"CZoneExtract.LineStrokeThickness", &Hints::stroke_thickness, 0},
    {"CZoneExtract.LineAspect0OThreshold", &Hints::aspect_0o_threshold, 0},
    {"CZoneExtract.LineBlankThreshold", &Hints::blank_threshold, 0},
    {"CZoneExtract.LineCropBlankThreshold", &Hints::crop_blank_threshold, 150},
};

constexpr Setting<Hints> kAltHintKeys[] = {
    {"CZoneExtract.LineAltStrokeThickness", &Hints::stroke_thickness, 0},
    {"CZoneExtract.LineAltAspect0OThreshold", &Hints::aspect_0o_threshold, 0},
    {"CZoneExtract.LineAltBlankThreshold", &Hints::blank_threshold, 0},
    {"CZoneExtract.LineAltCropBlankThreshold", &Hints::crop_blank_threshold, 150},
};

constexpr Setting<Line> kAlignmentKeys[] = {
    {"CZoneExtract.LineWanders_X", &Line::wanders_x, false},
    {"CZoneExtract.LineWanders_Y", &Line::wanders_y, false},
    {"CZoneExtract.LineAlignedCenter", &Line::aligned_center, false},
    {"CZoneExtract.LineAlignedLeft",
     &Line::aligned_left,
     false,
     {.min = 0, .max = 1, .alias = "CZoneExtract.LineAllignedLeft"}},
    {"CZoneExtract.LineAlignedRight",
     &Line::aligned_right,
     false,
     {.min = 0, .max = 1, .alias = "CZoneExtract.LineAllignedRight"}},
};

constexpr zone_gray_weights kPlainWeights = {2, 7, 1};

// Reads the keys of the document, or of one zone or line.
struct Reader {
  const SettingsStore& store;
  Bag bag;
  String suffix{};

  Reader at(int index) const { return {store, bag, suffix + format_text(".%02d", index)}; }
  String key(std::string_view name) const { return String(name) + suffix; }

  int number(std::string_view name, int fallback) const {
    return store.get_int(bag, key(name)).value_or(fallback);
  }

  String text(std::string_view name, size_t max_length, std::string_view fallback = {}) const {
    const auto stored = store.get_string(bag, key(name));
    return String(stored ? stored->substr(0, max_length) : fallback);
  }

  template <size_t N>
  std::array<int, N> numbers(const Keys<N>& keys, std::array<int, N> values = {}) const {
    read_stored(store, bag, keys, values, suffix);
    return values;
  }

  Rect box(const Keys<4>& keys) const {
    const auto [left, top, right, bottom] = numbers(keys);
    return {left, top, right, bottom};
  }

  template <class Record>
  Status load(SettingTable<Record> table, Record& record) const {
    return load_indexed_settings(&store, bag, table, suffix, record);
  }
};

Status require(bool condition) { return condition ? Status::kOk : Status::kBadSetting; }

Vector<String> split_at_commas(std::string_view text) {
  Vector<String> items;
  while (!text.empty()) {
    const std::string_view item = text.substr(0, text.find(','));
    items.emplace_back(item);
    text.remove_prefix(std::min(item.size() + 1, text.size()));
  }
  return items;
}

int span_of(const Rect& box) { return truncate(1.0 * box.right - box.left); }

// One character a group: '*' stays, and any other becomes '.'.
Status load_group_marks(const Reader& reader, std::string_view key, int groups, String& marks) {
  marks = reader.text(key, kMaxListLength);
  std::replace_if(
      marks.begin(), marks.end(), [](char mark) { return mark != '*'; }, '.');
  return require(count_of(marks) == groups);
}

Status load_weights(const Reader& reader, const Keys<3>& keys, zone_gray_weights fallback,
                    zone_gray_weights& weights) {
  const auto [red, green, blue] =
      reader.numbers(keys, {fallback.red, fallback.green, fallback.blue});
  weights = {red, green, blue};
  return require(std::min({red, green, blue}) >= 0 && std::max({red, green, blue}) > 0);
}

// Ink shows darkest in the channels that it absorbs, so its own colour gets no weight.
zone_gray_weights line_weights(int color) {
  if (color == kBlueZoneColor) return {1, 1, 0};
  if (color == kGreenZoneColor) return {1, 0, 1};
  if (color == kRedZoneColor) return {0, 7, 1};
  return kPlainWeights;
}

zone_gray_weights zone_weights(const Zone& zone) {
  const bool red = zone.color_flags[kRedZoneColor];
  const bool green = zone.color_flags[kGreenZoneColor];
  const bool blue = zone.color_flags[kBlueZoneColor];
  if (red && green && blue) return kPlainWeights;
  return {red ? 0 : kPlainWeights.red, green ? 0 : kPlainWeights.green,
          blue ? 0 : kPlainWeights.blue};
}

Status load_groups(const Reader& reader, Line& line) {
  const int groups = reader.number("CZoneExtract.LineNumGroups", 1);
  EQPX_TRY(require(groups >= 1 && groups <= static_cast<int>(kMaxListLength)));
  line.group_widths.assign(groups, 0);
  line.group_gaps.assign(groups, 0);
  if (line.fixed_width <= 0) {
    line.group_widths.front() = line.fixed_width;
    line.group_mask = "*" + String(groups - 1, '.');
    return Status::kOk;
  }

  // Widths and gaps take turns; what follows the last width that fits is ignored.
  const Vector<String> items =
      split_at_commas(reader.text("CZoneExtract.LineGroupWidths", kMaxListLength));
  const int count = std::min(count_of(items), 2 * kMaxGroups - 1);
  EQPX_TRY(require(count == 2 * groups - 1));
  for (int i = 0; i < count; ++i) {
    (i % 2 == 0 ? line.group_widths : line.group_gaps)[i / 2] = parse_int(items[i]);
  }
  return load_group_marks(reader, "CZoneExtract.LineGroupMask", groups, line.group_mask);
}

Status load_labels(const Reader& reader, bool recognize_by_default, Line& line) {
  const int count = reader.number("CZoneExtract.LineNumLabels", line.ignore ? 0 : 1);
  line.labels = split_at_commas(reader.text("CZoneExtract.LineLabels", kMaxListLength));
  EQPX_TRY(require(count <= line.num_groups() && count == count_of(line.labels)));
  if (count == 0) return Status::kOk;
  for (const String& label : line.labels) EQPX_TRY(require(label.size() <= kMaxNameLength));
  if (line.fixed_width <= 0) {
    line.field_type = reader.text("CZoneExtract.LineFieldTypes", kMaxFieldTypeLength);
  }

  // Descriptions write this switch under a text's suffix.
  const String switch_key = reader.key("CZoneExtract.PerformRecognition") + ".String";
  const int recognize = reader.store.get_int(reader.bag, switch_key).value_or(recognize_by_default);
  EQPX_TRY(require(recognize == 0 || recognize == 1));
  line.perform_recognition = recognize;

  EQPX_TRY(load_network_setting(reader.store, reader.bag,
                                reader.key("CZoneExtract.LineLabelsFontNetworkName"),
                                line.net_index));
  EQPX_TRY(load_field_template_setting(reader.store, reader.bag,
                                       reader.key("CZoneExtract.LineLabelsTemplate"),
                                       line.field_template));
  line.label_flags = "*";
  if (line.num_groups() == 1) return Status::kOk;
  return load_group_marks(reader, "CZoneExtract.LineLabelsFlags", line.num_groups(),
                          line.label_flags);
}

Status load_line(const Reader& reader, const Settings& settings, const Zone& zone, Line& line) {
  EQPX_TRY(reader.load(kLineKeys, line));
  EQPX_TRY(reader.load(kHintKeys, line.hints));
  EQPX_TRY(reader.load(kAltHintKeys, line.alt_hints));
  line.width = reader.number("CZoneExtract.LineWidth", span_of(zone.box));
  line.max_width = reader.number("CZoneExtract.LineMaxWidth", span_of(zone.box));
  line.gap = reader.number("CZoneExtract.LineGap", line.height);
  line.field_format = reader.text("CZoneExtract.FieldFormatStr", kMaxFieldTemplateLength);
  line.net_index = char_slot::kGeneric;
  EQPX_TRY(load_groups(reader, line));
  EQPX_TRY(load_labels(reader, settings.perform_recognition, line));

  line.color = zone.color;
  if (zone.color != kZoneColorPerLine) return Status::kOk;
  line.color = reader.number("CZoneExtract.LineColor", kNeutralZoneColor);
  return load_weights(reader, kLineWeightKeys, line_weights(line.color), line.weights);
}

Status load_card_zone(const Reader& reader, Zone& zone) {
  zone.max_box = reader.box(kMaxBoxKeys);
  for (const GateKeys& keys : kGateKeys) {
    const auto [min, median, max] = reader.numbers(keys.min_median_max);
    zone.*keys.gate = {min, median, max};
  }
  return reader.load(kCardZoneKeys, zone);
}

Status load_zone(const Reader& reader, const Settings& settings, bool of_card, Zone& zone) {
  EQPX_TRY(reader.load(kZoneKeys, zone));
  zone.box = reader.box(kBoxKeys);
  zone.proj_x2 = reader.number("CZoneExtract.ProjX2", span_of(zone.box));
  zone.max_box = {0, 0, 0, 0};
  if (of_card) EQPX_TRY(load_card_zone(reader, zone));

  const int line_count = reader.number("CZoneExtract.NumLines", 1);
  EQPX_TRY(require(line_count >= 1));
  for (int index = 0; index < line_count; ++index) {
    Line& line = zone.lines.emplace_back();
    EQPX_TRY(load_line(reader.at(index), settings, zone, line));
    if (line.color >= 0 && line.color < kZoneColorCount) zone.color_flags[line.color] = true;
  }
  if (line_count == 1 && zone.lines.front().labels.size() == 1) {
    EQPX_TRY(reader.at(0).load(kAlignmentKeys, zone.lines.front()));
  }
  return load_weights(reader, kZoneWeightKeys, zone_weights(zone), zone.weights);
}

Status load_card_rules(const Reader& reader, Card& card) {
  EQPX_TRY(reader.load(kCardKeys, card));
  card.start_4444_card_nums =
      reader.text("CZoneExtract.Start4444CardNums.String", kMaxNameLength, kDefault4444Prefixes);
  card.start_465_card_nums =
      reader.text("CZoneExtract.Start465CardNums.String", kMaxNameLength, kDefault465Prefixes);

  const int64_t years = int64_t{card.valid_exp_year_stop} - card.valid_exp_year_start;
  const bool any_number = card.allow_amex_465 || card.allow_visa_4444 || card.allow_mc_4444 ||
                          card.allow_discover_4444 || card.allow_visa_4333 || card.allow_mc_4333;
  const bool any_expiry = card.allow_exp_pattern_14 || card.allow_exp_pattern_11 ||
                          card.allow_exp_pattern_8 || card.allow_exp_pattern_5;
  return require(years >= 0 && years <= kMaxExpiryYears && any_number && any_expiry);
}

// Keeps each field whose label begins the first label of a zone, but not that of a field kept.
void load_found_fields(const Reader& document, Settings& settings) {
  const int count = document.number("CZoneExtract.NumFoundFields.Int", 0);
  Vector<found_field_type>& kept = settings.found_fields;
  for (int index = 0; index < count && kept.size() < settings.zones.size(); ++index) {
    const Reader reader = document.at(index);
    const auto stored = reader.store.get_string(reader.bag, reader.key("CZoneExtract.Field.Label"));
    if (!stored) break;
    const std::string_view label = stored->substr(0, kMaxNameLength);
    const auto names_zone = [&](const Zone& zone) {
      const Vector<String>& labels = zone.lines.front().labels;
      return !labels.empty() && labels.front().starts_with(label);
    };
    const auto names_field = [&](const found_field_type& field) {
      return field.label.starts_with(label);
    };
    if (std::ranges::any_of(settings.zones, names_zone) &&
        std::ranges::none_of(kept, names_field)) {
      kept.push_back({String(label), reader.box(kFoundBoxKeys)});
    }
  }
}

}  // namespace

Status CZoneExtract_LoadSettings(const SettingsStore& store, Bag bag, Settings& settings) {
  const Reader reader = {store, bag};
  settings = {};
  EQPX_TRY(reader.load(kKeys, settings));
  EQPX_TRY(require(settings.bitdepth == 1 || settings.bitdepth == 8 || settings.bitdepth == 24));
  settings.process_id = reader.text("CZoneExtract.ProcessID.String", kMaxNameLength);
  settings.countries = reader.text("CZoneExtract.Countries.String", kMaxOptionsLength);
  settings.languages = reader.text("CZoneExtract.Languages.String", kMaxOptionsLength);
  EQPX_TRY(load_card_rules(reader, settings.card));

  const int kind = reader.number("CZoneExtract.UseFieldType.Int", 0);
  settings.process = kind == 1   ? ZoneProcess::kIdCard
                     : kind == 2 ? ZoneProcess::kPaymentCard
                                 : ZoneProcess::kTemplate;
  const int zone_count = reader.number("CZoneExtract.NumZones.Int", 0);
  EQPX_TRY(require(zone_count >= 0));
  for (int index = 0; index < zone_count; ++index) {
    EQPX_TRY(load_zone(reader.at(index), settings, kind > 0, settings.zones.emplace_back()));
  }
  load_found_fields(reader, settings);
  return Status::kOk;
}

}  // namespace eqpx
