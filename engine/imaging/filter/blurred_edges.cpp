// fill_scanner_background of background.h.
#include <cstdlib>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/filter/background.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

// Seven gray levels across an edge: three of the dark plateau, the ramp, three of the bright one.
using EdgeProfile = std::array<int, 7>;

// Expects the levels from dark to bright. Only the darker of p[1] and p[2] and the brighter of
// p[4] and p[5] are held against the ends, so p[2] and p[4] may already lie on the ramp. With step
// 60, tolerance 20 and spread 10, the levels 40 42 70 100 150 172 175 pass: the rise is 135, and
// the plateaus drift by 2 and 3.
bool is_blurred_step(const EdgeProfile& p, const BlurredEdge& edge) {
  const int dark = p[0];
  const int ramp = p[3];
  const int bright = p[6];
  const int darkest_inner = std::min(p[1], p[2]);
  const int brightest_inner = std::max(p[4], p[5]);
  return bright - dark > edge.step && p[2] < ramp && ramp < p[4] &&
         darkest_inner - dark < edge.tolerance && bright - brightest_inner < edge.tolerance &&
         dark - darkest_inner < edge.spread && brightest_inner - bright < edge.spread;
}

// The edges that are crossed along one axis, marked at the dark foot of their ramp.
struct EdgeMarks {
  Point step;  // One pixel along that axis.
  Image rising;
  Image falling;
};

// Slides a window along the axis with samples[2] on the current pixel, so it reaches two pixels
// back and four ahead; the loop limits keep that inside the image for both axes.
void mark_edges(ImageView gray, const BlurredEdge& edge, EdgeMarks& marks) {
  const auto [dx, dy] = marks.step;
  for (int y = 3; y < gray.height() - 5; ++y) {
    std::array<const uint8_t*, 7> samples;
    for (int i = 0; i < 7; ++i) samples[i] = gray.row(y + (i - 2) * dy) + 3 + (i - 2) * dx;
    for (int k = 0, count = gray.width() - 8; k < count; ++k) {
      // Besides being a quick rejection, this asks for more than `step` across the ramp itself,
      // where is_blurred_step measures from end to end.
      if (std::abs(samples[2][k] - samples[4][k]) <= edge.step) continue;
      const int x = k + 3;
      EdgeProfile p;
      for (int i = 0; i < 7; ++i) p[i] = samples[i][k];
      if (p[0] < p[3] && p[3] < p[5] && is_blurred_step(p, edge)) set_black(marks.rising.row(y), x);
      // Taken before the reversal, which swaps the two ends.
      const bool descends = p[0] > p[3] && p[3] > p[5];
      std::ranges::reverse(p);
      // The dark foot of a falling edge is the original sample 4, two pixels further along the
      // axis.
      if (descends && is_blurred_step(p, edge))
        set_black(marks.falling.row(y + 2 * dy), x + 2 * dx);
    }
  }
}

// Calls `visit(x, y)` for the black pixels inside `area`, in reading order.
template <class Visit>
void for_each_mark(ImageView marks, const Rect& area, Visit visit) {
  if (area.empty()) return;
  const int end = area.right + 1;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; (x = find_pixel(marks.row(y), x, end, false)) < end; ++x) visit(x, y);
  }
}

// Bridges gaps of one or two pixels in the direction `along`.
void close_gaps(MutableImageView marks, Point along) {
  // The last three positions are no starts, so that looking three ahead stays inside.
  const Rect starts{0, 0, marks.width() - 1 - 3 * along.x, marks.height() - 1 - 3 * along.y};
  for_each_mark(marks, starts, [&](int x, int y) {
    const auto marked = [&](int k) {
      return is_black(marks.row(y + k * along.y), x + k * along.x);
    };
    // A filled pixel is visited later too, but its next neighbour is already marked, so closing
    // gaps does not lengthen a line.
    const int gap = marked(1) ? 0 : marked(2) ? 1 : marked(3) ? 2 : 0;
    for (int k = 1; k <= gap; ++k) set_black(marks.row(y + k * along.y), x + k * along.x);
  });
}

// A mark with no opposite one close behind it takes the colour from two pixels into the dark.
bool repair(MutableImageView image, Point at, ImageView marks, ImageView opposite, Point to_dark) {
  const auto moved = [&](int k) { return Point{at.x + k * to_dark.x, at.y + k * to_dark.y}; };
  const auto marked = [](ImageView in, Point p) { return is_black(in.row(p.y), p.x); };
  // An opposite mark one or two pixels into the dark means a dark strip of only two or three
  // pixels, which is left alone.
  if (!marked(marks, at) || marked(opposite, moved(1)) || marked(opposite, moved(2))) return false;
  for (const Point p : {at, moved(1)}) {
    std::memcpy(image.pixel(p.x, p.y), image.pixel(moved(2).x, moved(2).y), image.channels());
  }
  return true;
}

void repair_all(MutableImageView image, const std::array<EdgeMarks, 2>& axes) {
  Image any = image_create_like(axes[0].rising, kWhite);
  for (const EdgeMarks& marks : axes) {
    for (int y = 0; y < any.height(); ++y) {
      uint8_t* __restrict out = any.row(y);
      const uint8_t* rising = marks.rising.row(y);
      const uint8_t* falling = marks.falling.row(y);
      // Black is a zero bit, so the AND is black wherever one of the masks is.
      for (int i = 0, count = any.row_bytes(); i < count; ++i) out[i] &= rising[i] & falling[i];
    }
  }
  // The border is left out because repair reaches two pixels away.
  for_each_mark(any, any.bounds().widened(-2, -2), [&](int x, int y) {
    for (const EdgeMarks& marks : axes) {
      const Point back{-marks.step.x, -marks.step.y};
      if (repair(image, {x, y}, marks.rising, marks.falling, back)) return;
    }
    for (const EdgeMarks& marks : axes) {
      if (repair(image, {x, y}, marks.falling, marks.rising, marks.step)) return;
    }
  });
}

}  // namespace

// Only pixels at the marks are written, and their colours come from `destination` itself, so it
// must already hold the picture.
Status fill_scanner_background(ImageView source, const BlurredEdge& edge,
                               MutableImageView destination) {
  if (!imaging::has_byte_pixels(source) || !imaging::has_byte_pixels(destination) ||
      !imaging::same_size(source, destination)) {
    return return_error(Status::kImageParam);
  }
  if (source.width() <= 8 || source.height() <= 8) return Status::kOk;
  Image converted;
  ImageView gray = source.channels() == 1 ? source : ImageView(destination);
  // `converted` owns the pixels that `gray` views, so it has to outlive the marking.
  if (gray.channels() != 1) gray = converted = make_gray(source);

  std::array<EdgeMarks, 2> axes{{{{1, 0}}, {{0, 1}}}};
  for (EdgeMarks& marks : axes) {
    marks.rising = make_image(gray.format().as_bitonal(), kWhite);
    marks.falling = image_create_copy(marks.rising);
    mark_edges(gray, edge, marks);
    for (Image* image : {&marks.rising, &marks.falling}) {
      // The swapped step points along the edge rather than across it. Gaps close first, since the
      // pieces of a broken edge could otherwise be dropped as specks.
      close_gaps(*image, {marks.step.y, marks.step.x});
      EQPX_TRY(despeckle_bitonal(*image, 2));
    }
  }
  // Repair waits for both axes, since `gray` may view the very pixels that it changes.
  repair_all(destination, axes);
  return Status::kOk;
}

}  // namespace eqpx
