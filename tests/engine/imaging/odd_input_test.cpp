// Tiny images and senseless geometry must stay in bounds; the sanitizers are the judge.
#include <cmath>

#include "engine/imaging/bitonal/edge_smoothing.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/filter/background.h"
#include "engine/imaging/filter/edge_image.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/content_skew.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/rotate/deskew.h"
#include "engine/imaging/scale/bitonal_scale.h"
#include "engine/imaging/scale/box_fit.h"
#include "engine/imaging/tone/local_contrast.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

// Calls `use` with a new random image for each depth, size and resolution. The image is passed by
// mutable reference, so a pass may overwrite or replace it without affecting the next round.
template <class Use>
void for_each_odd_image(std::span<const int> depths, Use use) {
  for (const int depth : depths) {
    // Widths of 32 and 96 fill whole 32-bit words at one bit per pixel, while 1, 2, 4 and 9 end
    // inside a byte or just past one.
    for (const Point size : {Point{1, 1}, {2, 3}, {4, 40}, {32, 1}, {32, 5}, {9, 9}, {96, 83}}) {
      for (const int dpi : {1, 3000}) {
        Image image = random_image(format_of(size.x, size.y, depth).at_dpi(dpi, dpi));
        use(image);
      }
    }
  }
}

TEST(OddInput, BitonalPasses) {
  for_each_odd_image(std::array{1}, [](Image& image) {
    const Image noise = image_create_copy(image);
    // The rectangles reach past every edge, lie wholly beyond the largest image, or lie wholly
    // before its origin. The passes have to clip them on their own.
    for (const Rect& rect :
         {image.bounds().widened(50, 50), Rect{200, 200, 300, 300}, {-9, -9, -2, -2}}) {
      EXPECT_OK(extract_clean_region(noise, {{9, 0}, true, rect}, image));
      dilate_white_3x3_in_window(image, rect);
    }
    for (const int size : {1, 2, 3}) {
      EXPECT_OK(despeckle_bitonal(image, size, Connectivity::kFour));
      EXPECT_OK(despeckle_bitonal(image, size));
    }
    // From here on each pass works on what the last one left, and the two scaling calls read and
    // write the same image.
    filter_bitonal_by_row_pairs(image);
    fill_hole_mask(image);
    dilate_black_3x3(image);
    dilate_white_3x3(image);
    EXPECT_OK(enlarge_bitonal_image(image, 3, image));
    EXPECT_OK(halve_bitonal_image(image, image));
  });
}

TEST(OddInput, Filters) {
  for_each_odd_image(kByteDepths, [](Image& image) {
    // `result` is handed from filter to filter, so a destination still holds the previous output
    // when the next call begins.
    Image result = image_create_copy(image);
    EXPECT_OK(smooth_with_component_mask(image, result));
    EXPECT_OK(fill_scanner_background(image, {0, 255, 255}, result));
    // Thresholding a gray image is given a 1-bit destination. The edge filter that follows is then
    // handed this 1-bit image and still has to succeed.
    if (image.is_gray()) result = make_image(image.format().as_bitonal());
    EXPECT_OK(threshold_local_contrast(image, {0, 255, 30000}, result));
    EXPECT_OK(build_luv_edge_image(image, {}, {}, result));
    EXPECT_OK(find_blank_page_content(image, {{}, Rgb::gray(20), 99, true}, result));
    EXPECT_OK(scale_image_into_box(image, {50, 50}, result));
  });
}

TEST(OddInput, PagesThatAreNone) {
  // In turn: no area at all, far larger than any image, corners in reversed order, coordinates
  // that are not numbers or are huge, and a steeply turned page with all four corners outside the
  // image. Converting NaN or 1e300 to an integer is undefined in C++, so such values must be
  // caught before they become pixel positions.
  constexpr tetragon_type kPages[] = {{},
                                      upright_tetragon(-500, -500, 900, 900),
                                      upright_tetragon(90, 80, 0, 0),
                                      upright_tetragon(NAN, 1e300, -1e300, NAN),
                                      {{60, -40}, {140, 70}, {-40, 20}, {40, 130}}};
  for (const tetragon_type& page : kPages) {
    for_each_odd_image(kAllDepths, [&](Image& image) {
      // The shifts come from the page too, so NaN and 1e300 also reach the deskewing below.
      deskew_params_type params{.shift_x = page.top_left.x,
                                .shift_y = page.top_left.y,
                                .rot_width = 41,
                                .rot_height = 30};
      build_quantized_color_histogram(image, page, {});
      color_histograms_in_tetragon(image, page, 1, 1, 1);
      estimate_content_skew(image, page, 0, params);
      for (const int method : {0, 1, 2}) {
        params.deskew_type = static_cast<DeskewType>(method);
        // Methods 0, 1 and 2 get -80, -40 and 0 degrees; at a resolution of 1 they get 99, 139 and
        // 179. These overwrite whatever the skew estimate put into `params`.
        params.angle = 40 * (method - 2) + 179 * (image.x_dpi() == 1);
        Image result;
        EXPECT_OK(deskew_image(image, {.do_fast_rotation = true, .fill_outside_page = true},
                               {params, page, page}, {}, {}, result));
      }
      // Whitening changes the image, so it comes last, after the calls that read the random
      // pixels.
      if (image.is_bitonal()) whiten_outside_tetragon(image, page);
    });
  }
}

}  // namespace
}  // namespace eqpx
