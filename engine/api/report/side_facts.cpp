/*
 * Turns what the modules stored for one side into values that a report can print directly. Each
 * query reads the store afresh and keeps nothing between calls. The corners of barcodes, text
 * lines and graphic lines go through map, which applies the side's transform, and the first point
 * that fails ends the query with its status. The page corners only have the host's offsets added.
 */
#include "engine/api/report/side_facts.h"

#include "engine/modules/framework/base64.h"
#include "engine/modules/geometry/rotation.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {
namespace {

// A stored deviation of exactly this value makes page() leave deviation_known false.
constexpr double kUnknownDeviation = -999999;
constexpr size_t kMaxTimingText = 4999;

struct Symbology {
  int code;
  const char* name;
};

// By the index that a barcode is stored with.
constexpr Symbology kSymbologies[kBarcodeTypeCount] = {
    {6, "CODE39"},   {7, "INTERLEAVED25"}, {1, "CODE128"}, {2, "EAN8"},     {4, "UPCA"},
    {5, "UPCE"},     {9, "CODABAR"},       {8, "CODE93"},  {16, "POSTNET"}, {23, "L2OF5"},
    {102, "PDF417"}, {103, "QRCODE"},      {10, "PATCH1"}, {11, "PATCH2"},  {12, "PATCH3"},
    {13, "PATCH4"},  {14, "PATCHT"},       {15, "PATCH6"}};

// The stored index is not the reported code: index 2 gives code 1 and CODE128. An index outside
// the table gives code 0 instead of reading past it.
Symbology symbology_at(int index) {
  return index >= 0 && index < kBarcodeTypeCount ? kSymbologies[index]
                                                 : Symbology{0, "UNKNOWN SYMBOLOGY CODE"};
}

// Any direction not named here goes out under its own enum number, which must therefore already be
// a report code.
int map_barcode_direction(BarcodeDirection direction) {
  switch (direction) {
    case BarcodeDirection::kTopToBottom:
      return 2;
    case BarcodeDirection::kRightToLeft:
      return 3;
    case BarcodeDirection::kBottomToTop:
      return 4;
    default:
      return static_cast<int>(direction);
  }
}

// An empty value counts as plain. Bytes from 0x80 up do not, whether char is signed, and they fall
// below the space, or unsigned, and they lie above the tilde.
bool is_plain_ascii(std::string_view data) {
  return std::ranges::all_of(
      data, [](char c) { return (c >= ' ' && c <= '~') || is_one_of(c, "\t\n\r"); });
}

struct FaultBits {
  int bits;
  HealthFault fault;
};

// The last wording opens with a blank because the resolution is printed before it, as in "DPI =
// 150 is too small".
constexpr FaultBits kAnalysisFaults[] = {
    {0x1, {"could not find all barcodes", "Could not find all barcodes"}},
    {0x2, {"image is too small", "Image is too small"}},
    {0x4, {" is too small", " is too small", true}}};

// An entry counts only if all its bits are set. Status 0x83 therefore reports both rollers and
// lines, while 0x80 alone reports neither.
constexpr FaultBits kDataFaults[] = {
    {0x81, {"No good data for rollers", "No good data for rollers"}},
    {0x82, {"Could not find lines", "Could not find lines"}},
    {0x8100, {"Binary image", "Binary image"}}};

}  // namespace

// A nonzero value from the back decides alone: with 2 there and 1 at the front the answer is
// false. The front is asked only if the back has 0 or nothing.
bool sides_were_merged(const SettingsStore& store) {
  const int back = store.get_int(Bag::kBackResults, "Sides.Merged").value_or(0);
  return back != 0 ? back == 1 : store.get_int(Bag::kFrontResults, "Sides.Merged") == 1;
}

// The data status is looked at only if the analysis status is 0. Faults come in table order, and
// the list stays empty if no entry matches.
Vector<HealthFault> health_faults(const health_results_type& health) {
  const bool analysed = health.analysis_status == 0;
  const int status = analysed ? health.data_valid_status : health.analysis_status;
  Vector<HealthFault> faults;
  for (const auto& [bits, fault] : analysed ? kDataFaults : kAnalysisFaults) {
    if ((status & bits) == bits) faults.push_back(fault);
  }
  return faults;
}

Status SideFacts::page(PageFacts& page) const {
  const auto is_on = [&](std::string_view name) {
    return store_.get_int(Bag::kDefaults, name) == 1;
  };
  page.result = CSkwDet_LoadResults(store_, settings_bag(side_.side), side_.source);
  page.corners = page.result.tetragon_crop;
  // Moves the copy only; page.result keeps the corners without the offsets.
  tetragon_translate(page.corners, side_.transform.offset_x, side_.transform.offset_y);
  page.verbose = is_on("Verbose");
  page.blur_checked = is_on("CSkewDetect.do_blur_check.Bool");
  page.illumination_checked = is_on("CSkewDetect.do_illumination_check.Bool");

  if (page.result.rect_dev_attempted) {
    page_detect_settings_type settings;
    EQPX_TRY(CSkwDet_LoadSettings(store_, PageSide::kFront, side_.source, nullptr, settings));
    page.deviation_known = page.result.rect_dev_90_error != kUnknownDeviation;
    page.deviation_too_large =
        page.result.rect_dev_90_error > settings.rectangularization_angle_thr;
    page.smaller_dim = settings.document_smaller_dim;
    page.larger_dim = settings.document_larger_dim;
  }

  // The width is taken from the top edge along x and the height from the left edge along y, so a
  // skewed edge counts by its extent on that axis, not by its length.
  const tetragon_type& box = page.result.page_result.tetragon;
  const double width = box.top_right.x - box.top_left.x;
  const double height = box.bottom_left.y - box.top_left.y;
  const double longer = std::max(width, height);
  // A box of 1700 by 2200 gives 0.773, and so does one of 2200 by 1700. A box without extent gives
  // 0 rather than a division by zero.
  page.aspect_ratio = longer != 0 ? std::min(width, height) / longer : 0;
  // Negative only if page and frame lean opposite ways: a page of 1700 by 2200 in a frame of 2400
  // by 2000 gives -500 * 400. A square page or frame gives 0 and is not misaligned.
  page.misaligned = (width - height) * (side_.source.width - side_.source.height) < 0;
  return Status::kOk;
}

std::optional<health_results_type> SideFacts::health() const {
  if (value("CHealth.Enable") != 1) return std::nullopt;
  return CHealth_LoadResults(store_, results());
}

bool SideFacts::is_blank() const {
  return store_.get_int(settings_bag(side_.side), "QPX.Blank.Page.Is.Blank") == 1;
}

// No value means that orientation was not done, which differs from 0, done without a turn. Three
// quarter turns give 270.
std::optional<int> SideFacts::auto_orientation_degrees() const {
  if (value(kOrientationDoneKey) != 1) return std::nullopt;
  return found_orientation(store_, side_.side) * 90;
}

Status SideFacts::barcodes(Vector<BarcodeFacts>& barcodes) const {
  for (barcode_type& barcode : CBarcode_LoadResults(store_, results())) {
    if (!barcode.present) continue;
    EQPX_TRY(map(barcode.corners));
    const auto [code, name] = symbology_at(barcode.type_index);
    BarcodeFacts& facts = barcodes.emplace_back(BarcodeFacts{code, name, barcode.parsed});
    // The array follows the order of kCorners, and the text report unpacks it by position as top
    // left, top right, bottom left, bottom right.
    std::ranges::transform(kCorners, facts.corners.begin(), [&](auto corner) {
      return Point{true_int((barcode.corners.*corner).x), true_int((barcode.corners.*corner).y)};
    });
    facts.direction =
        rotate_direction_code(side_.transform, map_barcode_direction(barcode.direction));
    facts.base64 = !is_plain_ascii(barcode.value);
    facts.data = facts.base64 ? b64_encode(barcode.value) : barcode.value;
  }
  return Status::kOk;
}

// Words have corners of their own, so they are mapped as well as the line's. After a failure
// `lines` holds a mixture of mapped and unmapped corners and must not be used.
Status SideFacts::text_lines(Vector<text_line_type>& lines) const {
  lines = CFindText_LoadResults(store_, results()).lines;
  for (text_line_type& line : lines) {
    EQPX_TRY(map(line.corners));
    for (text_word_type& word : line.words) EQPX_TRY(map(word.corners));
  }
  return Status::kOk;
}

Status SideFacts::graphic_lines(Vector<graphic_line_type>& lines) const {
  lines = CFindLines_LoadResults(store_, results()).lines;
  for (graphic_line_type& line : lines) EQPX_TRY(map(line.corners));
  return Status::kOk;
}

bool SideFacts::times_to_buffer() const {
  return value("NEXPOL.VZR_Timing.Bool") == 1 && value("NEXPOL.VZR_Timing_To_Buffer.Bool") == 1;
}

std::optional<std::string_view> SideFacts::timing_text() const {
  const auto bytes = store_.get_buffer(results(), "NEXPOL.VZR_Timing_Buffer.Buffer");
  if (!times_to_buffer() || !bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Ends at the first zero byte, or after 4999 bytes if that comes first; without a zero byte find
  // gives npos, so the limit applies. Nothing is copied: the view points at the stored bytes.
  return text.substr(0, std::min(text.find('\0'), kMaxTimingText));
}

Status SideFacts::map(tetragon_type& corners) const {
  for (auto corner : kCorners) {
    EQPX_TRY(map_point_to_original_image(side_.transform, corners.*corner));
  }
  return Status::kOk;
}

// The mask keeps the result within 0 to 3 whatever was stored: 5 becomes 1. An absent value counts
// as no turn.
int found_orientation(const SettingsStore& store, PageSide side) {
  return store.get_int(Bag::kDefaults, found_orientation_key(side)).value_or(0) & 3;
}

}  // namespace eqpx
