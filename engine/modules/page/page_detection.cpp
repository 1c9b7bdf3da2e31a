// Finds the page on each side of the sheet, both in one go, and stores what was found.

#include <cmath>

#include "engine/modules/module_steps.h"
#include "engine/pagedetect/pagedetect.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/barcode_settings.h"
#include "engine/records/settings/deskew_settings.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr std::string_view kDoneKey = "CSkewDetect.Processing_Done.Bool";
constexpr std::string_view kBackgroundFillKey = "CSBkgFil.Enable";

struct SideJob {
  ModuleContext context;
  Image& image;
  page_detect_settings_type settings{};
  page_detect_result_type result{};
  barcode_list_type barcodes{};
  text_line_list_type text_lines{};

  PageRequest request() { return {image, settings, result, {&barcodes, &text_lines}}; }
};

// What the later modules need of the image's resolution.
struct ResolutionNeeds {
  bool color_detection = false;
  bool bitonal_output = false;
  bool barcodes = false;
};

bool CSkwDet_IsEnabled(const SettingsStore& store, Bag bag) {
  if (!flag_is_set(store, bag, "CSkwDet.PageDetection.Bool", true)) return false;
  return CSkwDet_ScannerState(store, bag) != ScannerState::kSkipDetection ||
         (flag_is_set(store, bag, "TvxScsi.Multibit.Image.Required") &&
          output_color_format(store, bag) == ColorFormat::kBitonal);
}

int working_dpi(const page_detect_settings_type& settings, const ResolutionNeeds& needs) {
  if (!settings.do_scale_to_dpi) return 0;
  if (needs.bitonal_output) return settings.scaled_bw_image_dpi;
  return needs.color_detection
             ? std::max(settings.scaled_cg_image_dpi, settings.scaled_bw_image_dpi)
             : settings.scaled_cg_image_dpi;
}

Status load_side(const ResolutionNeeds& needs, int& step_counter, SideJob& job) {
  const ModuleContext& context = job.context;
  job.barcodes = CBarcode_LoadResults(context.store, context.results());
  job.text_lines = CFindText_LoadResults(context.store, context.results());
  EQPX_TRY(CSkwDet_LoadSettings(context.store, context.side, job.image.format(), &step_counter,
                                job.settings));
  job.settings.working_scaled_dpi = working_dpi(job.settings, needs);
  if (!needs.barcodes) job.settings.use_org_dpi_for_barcodes = false;
  job.result = CSkwDet_LoadResults(context.store, context.settings(), job.image.format());
  return Status::kOk;
}

// Also true for a background that is too light or too varied to be told from anything.
bool page_colour_matches_scanner_bkg(Rgb page, const scanner_bkg_settings_type& settings,
                                     const scanner_background_record& background) {
  constexpr int kTooFewSamples = 32;
  const int64_t tolerance = settings.scanner_bkg_diff;
  const auto corrected = [&](uint8_t level) {
    return settings.gamma ? (*settings.gamma)[level] : level;
  };
  bool matches = true;
  for (const auto channel : {&Rgb::red, &Rgb::green, &Rgb::blue}) {
    const uint8_t low = background.min.*channel;
    const uint8_t median = background.median.*channel;
    const uint8_t high = background.max.*channel;
    if (median >= 128 - tolerance || high - low >= 2 * tolerance) return true;
    const int level = page.*channel;
    matches = matches && (background.num_samples > kTooFewSamples
                              ? level >= corrected(low) - tolerance / 4 &&
                                    level <= corrected(high) + tolerance / 4
                              : std::abs(level - corrected(median)) <= tolerance);
  }
  return matches;
}

// The anticlockwise quarter turns that bring a cheque's code line to the bottom.
int orientation_from_code_line(const tetragon_type& line, const tetragon_type& page) {
  const auto gap = [&](auto corner, auto coordinate) {
    return std::abs(line.*corner.*coordinate - page.*corner.*coordinate);
  };
  using T = tetragon_type;
  constexpr auto x = &double_point_type::x;
  constexpr auto y = &double_point_type::y;
  if (line.top_right.x - line.top_left.x > line.bottom_left.y - line.top_left.y) {
    const double to_bottom = std::min(gap(&T::bottom_left, y), gap(&T::bottom_right, y));
    return gap(&T::top_right, y) > to_bottom ? 0 : 2;
  }
  const double to_left = std::min(gap(&T::top_left, x), gap(&T::bottom_left, x));
  return gap(&T::bottom_right, x) > to_left ? 1 : 3;
}

void hand_over_orientation(const SideJob& job) {
  SettingsStore& store = job.context.store;
  const auto& lines = job.text_lines.lines;
  const auto code_line = std::ranges::find(lines, LineKind::kMicr, &text_line_type::kind);
  if (code_line == lines.end() ||
      !switch_is_on(store, Bag::kDefaults, "DetectOrientation.Enable")) {
    return;
  }
  store.set_int(Bag::kDefaults,
                job.context.side == PageSide::kFront ? "DetectOrientation.Found.Front"
                                                     : "DetectOrientation.Found.back",
                orientation_from_code_line(code_line->corners, job.result.page_corners));
  store.set_int(job.context.results(), "CAOrient.Processing_Done.Bool", 1);
}

Status store_side(SideJob& job) {
  SettingsStore& store = job.context.store;
  const Bag bag = job.context.results();
  if (switch_is_on(store, bag, kBackgroundFillKey)) {
    scanner_bkg_settings_type fill;
    EQPX_TRY(CSBkgDet_LoadSettings(store, bag, fill));
    if (page_colour_matches_scanner_bkg(job.result.page_color, fill, job.result.background)) {
      store.set_int(bag, kBackgroundFillKey, 0);
    }
  }
  CSkwDet_SavePageDetectResults(store, job.context.settings(), job.image.format(), job.result);
  store.set_int(bag, kDoneKey, 1);
  CBarcode_SaveResults(store, bag, std::move(job.barcodes));
  if (!job.text_lines.lines.empty()) {
    hand_over_orientation(job);
    CFindText_SaveResults(store, bag, std::move(job.text_lines));
    store.set_int(bag, "CFindText.Done.Bool", 0);
  }
  return Status::kOk;
}

}  // namespace

Status CSkwDet_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CSkwDet_IsEnabled(store, bag)) return Status::kOk;
  const ResolutionNeeds needs = {CColrDet_IsEnabled(store, bag),
                                 output_color_format(store, bag) == ColorFormat::kBitonal,
                                 CBarcode_LoadSettings(store, bag).symbology_mask != 0};

  Vector<SideJob> jobs;
  int step_counter = 0;
  for (const PendingSide& side : pending_sides(context, kDoneKey)) {
    jobs.push_back({side.context, side.image});
    EQPX_TRY(load_side(needs, step_counter, jobs.back()));
  }
  if (jobs.empty()) return Status::kOk;
  orientation_settings_type orientation;
  EQPX_TRY(CAOrient_LoadSettings(&store, jobs.front().context.results(), orientation));

  Vector<PageRequest> requests;
  for (PageSide side : {PageSide::kFront, PageSide::kBack}) {
    for (SideJob& job : jobs) {
      if (job.context.side == side) requests.push_back(job.request());
    }
  }
  EQPX_TRY(detect_page(requests, &orientation));
  if (jobs.size() == 1 && jobs.front().context.side == context.side) {
    EQPX_TRY(jobs.front().settings.progress.advance());
  }

  for (SideJob& job : jobs) EQPX_TRY(store_side(job));
  return Status::kOk;
}

}  // namespace eqpx
