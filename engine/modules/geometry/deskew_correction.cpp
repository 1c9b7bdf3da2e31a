// Turns the page that page detection found into the output page: straightened, cropped, at the
// target resolution, and gray if nothing later needs its colour.

#include <cmath>
#include <utility>

#include "engine/imaging/filter/background.h"
#include "engine/imaging/rotate/deskew.h"
#include "engine/imaging/tone/convert.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/side_results.h"
#include "engine/records/settings/binarize_settings.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

// Corrections this small are not worth resampling for.
constexpr double kNegligibleDegrees = 0.02;
constexpr double kNegligibleShiftPixels = 1;
constexpr int kNegligibleSizePixels = 2;

constexpr BlurredEdge kSharpenedEdge = {.step = 80, .spread = 128, .tolerance = 32};

constexpr std::string_view kColorUsers[] = {"CSBkgFil.Enable", "Halftone.Enable",
                                            "CDetectColorObjects.Enable", "CColrDrp.Enable"};

bool scanner_in_use(const ModuleContext& context) {
  return flag_is_set(context.store, context.results(), "tvxscsi_scanner_inuse");
}

bool CSkwCorr_IsEnabled(const ModuleContext& context) {
  const SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!scanner_in_use(context)) return switch_is_on(store, bag, "CSkwCor.Enable", true);
  if (!flag_is_set(store, bag, "CSkwCor.Enable", true)) return false;
  const Image* page = store.find_image(bag, kPageImage);
  const bool to_be_binarized =
      page && !page->is_bitonal() && output_color_format(store, bag) == ColorFormat::kBitonal;
  return to_be_binarized || !flag_is_set(store, bag, "TvxScsi.AutoCrop.Complete") ||
         !flag_is_set(store, bag, "TvxScsi.Deskew.Complete");
}

void drop_negligible_corrections(ImageView image, page_result_type& page) {
  if (std::abs(page.angle) < kNegligibleDegrees) page.angle = 0;
  for (double* shift : {&page.shift_x, &page.shift_y}) {
    if (std::abs(*shift) < kNegligibleShiftPixels) *shift = 0;
  }
  const auto snap = [](int& size, int whole) {
    if (std::abs(int64_t{size} - whole) <= kNegligibleSizePixels) size = whole;
  };
  snap(page.rot_width, image.width());
  snap(page.rot_height, image.height());
}

bool nothing_to_do(const ModuleContext& context, ImageView image, const page_result_type& page,
                   const deskew_settings_type& settings, ColorFormat output) {
  if (settings.target_dpi != image.x_dpi()) return false;
  const bool unchanged = page.angle == 0 && page.shift_x == 0 && page.shift_y == 0 &&
                         page.rot_width == image.width() && page.rot_height == image.height() &&
                         !settings.gamma_lut;
  if (unchanged && (image.is_gray() || output == ColorFormat::kColor)) return true;

  const bool in_place = std::abs(page.angle) <= kNegligibleDegrees &&
                        std::abs(page.shift_x) <= kNegligibleShiftPixels &&
                        std::abs(page.shift_y) <= kNegligibleShiftPixels;
  if (!in_place) return false;
  if (output == ColorFormat::kBitonal) return image.is_bitonal();
  return scanner_in_use(context) && !(output == ColorFormat::kGray && image.is_color());
}

bool color_is_needed(const ModuleContext& context, const binarize_settings_type& binarize) {
  for (const std::string_view key : kColorUsers) {
    if (flag_is_set(context.store, context.results(), key)) return true;
  }
  return binarize.analyze_color || binarize.ignore_pictures;
}

Status convert_to_gray(const binarize_settings_type& binarize, Image& image, Rgb& background) {
  const GrayWeights weights = {binarize.wei_blue_to_gray, binarize.wei_green_to_gray,
                               binarize.wei_red_to_gray};
  Image gray = make_image(image.format().as_gray());
  EQPX_TRY(convert_to_gray_weighted(image, weights, gray));
  image = std::move(gray);

  const auto weigh = [&](Rgb color) {
    return int64_t{weights.blue} * color.blue + int64_t{weights.green} * color.green +
           int64_t{weights.red} * color.red;
  };
  background = Rgb::gray(static_cast<uint8_t>(weigh(background) / weigh(Rgb::gray(1))));
  return Status::kOk;
}

// Does early what the output format calls for, while it is cheapest.
Status prepare_image(const ModuleContext& context, ColorFormat output, Image& image,
                     Rgb& background) {
  const bool to_bitonal = output == ColorFormat::kBitonal && !image.is_bitonal();
  const bool to_gray = output == ColorFormat::kGray && image.is_color();
  if (!to_bitonal && !to_gray) return Status::kOk;

  binarize_settings_type binarize;
  EQPX_TRY(CBinarize_LoadSettings(&context.store, context.results(), binarize));
  if (image.is_color() && !color_is_needed(context, binarize)) {
    EQPX_TRY(convert_to_gray(binarize, image, background));
  }
  if (!to_bitonal || !binarize.desharpen) return Status::kOk;
  return fill_scanner_background(image_create_copy(image), kSharpenedEdge, image);
}

// Only interpolation can turn a page over.
DeskewType deskew_type_for(ResampleMethod method, double angle) {
  if (std::abs(angle) > 90) return DeskewType::kInterpolated;
  if (method == ResampleMethod::kCropOnly) return DeskewType::kCropOnly;
  return method == ResampleMethod::kNearestNeighbor ? DeskewType::kShear
                                                    : DeskewType::kInterpolated;
}

// The shears measure their shift in the source, from the top left of the box around the crop.
PagePlacement place_page(const page_detect_result_type& page, ResampleMethod method) {
  PagePlacement placement = {page.page_result, page.use_page_corners, page.page_corners};
  deskew_params_type& params = placement.params;
  const tetragon_type& crop = placement.crop;
  params.deskew_type = deskew_type_for(method, params.angle);
  if (params.deskew_type == DeskewType::kShear) {
    params.shift_x = params.angle >= 0 ? crop.bottom_left.x : crop.top_left.x;
    params.shift_y = params.angle >= 0 ? crop.top_left.y : crop.top_right.y;
  }
  return placement;
}

// The motion that the pixels make, for the results to follow. At the small angles at which shears
// are used they are as good as a rotation.
deskew_params_type pixel_motion(const PagePlacement& placement, bool cut_as_bitonal) {
  deskew_params_type moved = placement.params;
  double_point_type origin = placement.crop.top_left;
  if (moved.deskew_type == DeskewType::kCropOnly) {
    const Point start = plain_crop_origin(moved, cut_as_bitonal);
    origin = {1.0 * start.x, 1.0 * start.y};
    moved.angle = 0;
  }
  const double_point_type turned = transform_point(RigidMotion::from_degrees(moved.angle), origin);
  moved.shift_x = -turned.x;
  moved.shift_y = -turned.y;
  moved.deskew_type = DeskewType::kInterpolated;
  return moved;
}

}  // namespace

Status CSkwCorr_ProcessProc(const ModuleContext& context) {
  if (!CSkwCorr_IsEnabled(context)) return Status::kOk;
  Image* image = module_get_image(context);
  if (!image) return Status::kOk;
  const ImageFormat source = image->format();
  SideResults results = load_all_results(context.store, context.side, source);
  page_detect_result_type& page = results.page;

  deskew_settings_type settings;
  EQPX_TRY(
      CSkwCorr_LoadSettings(context.store, context.results(), page.page_result.angle, settings));
  if (settings.target_dpi < 1) settings.target_dpi = source.x_dpi;
  const ColorFormat output = output_color_format(context.store, context.settings());
  drop_negligible_corrections(*image, page.page_result);
  if (nothing_to_do(context, *image, page.page_result, settings, output)) return Status::kOk;

  EQPX_TRY(prepare_image(context, output, *image, page.background.median));
  const PagePlacement placement = place_page(page, settings.resample_method);
  EQPX_TRY(deskew_image(*image, settings, placement, page.background.median, page.bands, *image));

  const double scale = source.x_dpi > 0 ? 1.0 * image->x_dpi() / source.x_dpi : 1;
  deskew_all_results(results, pixel_motion(placement, image->is_bitonal() && scale == 1));
  scale_all_results(results, scale, scale);
  save_all_results(context.store, context.side, image->format(), std::move(results));
  return Status::kOk;
}

}  // namespace eqpx
