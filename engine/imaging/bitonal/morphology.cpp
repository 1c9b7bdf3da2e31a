/*
 * Grows or shrinks the black of 1-bit images, mostly by one operation: spreading a colour over a
 * window around the pixels that have it. Shrinking black is spreading white. The spreading routine
 * reads one image while it changes another, so work in place starts with a copy. The opening at
 * the end chains the steps: erode to cores, drop small ones if asked, then grow back with the
 * source as mask.
 */
#include "engine/imaging/bitonal/morphology.h"

#include <cstdlib>
#include <utility>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kMaxWindowReach = 7;
constexpr Window kThreeByThree{1, 1};

// A pixel of `to` takes the colour when its window holds a pixel of `from` that has it.
struct Spreading {
  bool white;
  Window window;
  Rect from;
  Rect to;
  ImageView mask;  // If given, only where this is black.
};

// Clears the bits outside `columns`. Only bytes towards the two ends can hold such bits, so for
// columns 3 to 20 of three bytes the middle one is not touched.
void keep_columns(std::span<uint8_t> bytes, int first_byte, Interval columns) {
  const auto trim = [&](int i) { bytes[i] &= imaging::bits_within(first_byte + i, columns); };
  const int count = count_of(bytes);
  for (int i = 0; i < count && 8 * (first_byte + i) < columns.first; ++i) trim(i);
  for (int i = count - 1; i >= 0 && 8 * (first_byte + i) + 7 > columns.last; --i) trim(i);
}

// `seen` has one byte more than `reached` at either end.
void spread_along_row(std::span<const uint8_t> seen, Window window, std::span<uint8_t> reached) {
  const uint8_t* __restrict in = seen.data() + 1;
  uint8_t* __restrict out = reached.data();
  const int count = count_of(reached);
  std::copy_n(in, count, out);
  for (int k = 1; k <= window.before; ++k) {
    // The low byte of the shifted pair is the row moved k pixels right, so each pixel takes in the
    // one k to its left. One neighbouring byte is enough because k is at most 7.
    for (int i = 0; i < count; ++i) out[i] |= static_cast<uint16_t>(in[i - 1] << 8 | in[i]) >> k;
  }
  for (int k = 1; k <= window.after; ++k) {
    for (int i = 0; i < count; ++i) {
      out[i] |= static_cast<uint16_t>(in[i] << 8 | in[i + 1]) >> (8 - k);
    }
  }
}

// `source` and `destination` are different images.
void spread(ImageView source, const Spreading& rule, MutableImageView destination) {
  const Rect from = rule.from.clipped_to(source.bounds());
  const Rect to = rule.to.clipped_to(source.bounds());
  if (from.empty() || to.empty()) return;
  const int first_byte = to.left / 8;
  const int count = to.right / 8 - first_byte + 1;
  const int first_read = std::max(first_byte - 1, 0);
  const int read_count = std::min(first_byte + count + 1, source.row_bytes()) - first_read;
  // Black is a clear bit. XOR with this makes the spreading colour the set bits, so that the same
  // OR serves both colours.
  const uint8_t ground = rule.white ? kBlack : kWhite;
  Vector<uint8_t> seen(count + 2);
  Vector<uint8_t> reached(count);

  for (int y = to.top; y <= to.bottom; ++y) {
    std::ranges::fill(seen, 0);
    // At the image's left edge there is no byte before, so writing starts at seen[1] and seen[0]
    // stays 0: nothing spreads in from outside.
    uint8_t* __restrict gathered = &seen[first_read - first_byte + 1];
    const int last_row = std::min(y + rule.window.after, from.bottom);
    // The window is square, so its rows can be merged first and the result spread sideways once.
    for (int k = std::max(y - rule.window.before, from.top); k <= last_row; ++k) {
      const uint8_t* row = source.row(k) + first_read;
      for (int i = 0; i < read_count; ++i) gathered[i] |= row[i] ^ ground;
    }
    // Must come before the sideways step, or pixels outside `from` and the padding bits past the
    // width would spread into the result.
    keep_columns(seen, first_byte - 1, from.columns());
    spread_along_row(seen, rule.window, reached);
    keep_columns(reached, first_byte, to.columns());

    uint8_t* __restrict change = reached.data();
    if (!rule.mask.empty()) {
      const uint8_t* mask = rule.mask.row(y) + first_byte;
      for (int i = 0; i < count; ++i) change[i] &= ~mask[i];
    }
    uint8_t* out = destination.row(y) + first_byte;
    for (int i = 0; i < count; ++i) out[i] = ((out[i] ^ ground) | change[i]) ^ ground;
  }
}

void copy_rows(ImageView source, MutableImageView destination) {
  for (int y = 0; y < source.height(); ++y) {
    std::copy_n(source.row(y), source.row_bytes(), destination.row(y));
  }
}

Window limited(Window window) {
  const auto limit = [](int reach) {
    // Clamped before the sign is dropped, since std::abs cannot represent the result for the
    // lowest int. A reach of -9 becomes 7.
    return std::abs(std::clamp(reach, -kMaxWindowReach, kMaxWindowReach));
  };
  return {limit(window.before), limit(window.after)};
}

// In 100 columns, a window of 2 before and 3 after fits around columns 2 to 96; without a
// rectangle the last of them is left out too.
Rect examined_pixels(ImageView image, Window window, std::optional<Rect> rect) {
  const Rect whole{window.before, window.before, image.width() - 1 - window.after,
                   image.height() - 1 - window.after};
  if (!rect) return {whole.left, whole.top, whole.right - 1, whole.bottom - 1};
  return whole.clipped_to({rect->left, rect->top, rect->right - 1, rect->bottom - 1});
}

Status copy_and_spread(ImageView source, const Spreading& rule, MutableImageView destination) {
  if (!imaging::has_bit_pixels(source) || source.channels() != 1 || destination.empty() ||
      source.format() != destination.format() || source.stride() != destination.stride()) {
    return return_error(Status::kImageParam);
  }
  if (source.row(0) == destination.row(0)) {
    spread(image_create_copy(source), rule, destination);
  } else {
    copy_rows(source, destination);
    spread(source, rule, destination);
  }
  return Status::kOk;
}

}  // namespace

void dilate_black_3x3(MutableImageView image) {
  if (image.height() < 3) return;
  const Image source = image_create_copy(image);
  // The two-image form only adds black, so the image must start white for its first and last rows
  // to lose what is not reached.
  image_fill_bytes(image, kWhite);
  dilate_black_3x3(source, image);
}

void dilate_black_3x3(ImageView source, MutableImageView destination) {
  if (source.height() < 3) return;
  if (source.row(0) == destination.row(0)) return dilate_black_3x3(destination);
  spread(source, {false, kThreeByThree, source.bounds().widened(0, -1), source.bounds()},
         destination);
}

void dilate_white_3x3(MutableImageView image) {
  if (!image.empty()) dilate_white_3x3(image_create_copy(image), image);
}

void dilate_white_3x3(ImageView source, MutableImageView destination) {
  if (source.empty()) return;
  if (source.row(0) == destination.row(0)) return dilate_white_3x3(destination);
  copy_rows(source, destination);
  const Rect all = source.bounds();
  spread(source, {true, kThreeByThree, all, all.widened(0, -1)}, destination);
  // The main pass skips the first and last rows; their end pixels are done one by one, each
  // turning white if a neighbour is.
  for (const int y : {all.top, all.bottom}) {
    for (const int x : {all.left, all.right}) {
      spread(source, {true, kThreeByThree, all, {x, y, x, y}}, destination);
    }
  }
}

void dilate_white_3x3_in_window(MutableImageView image, const Rect& window) {
  const Rect inner = window.clipped_to(image.bounds().widened(-1, -1));
  if (inner.right < 0 || inner.bottom <= inner.top) return;
  // Takes in a row more above, to be read but not changed: for rows 10 to 20 the band is 9 to 20,
  // and rows 10 to 19 change.
  const MutableImageView band = image.band(inner.top - 1, inner.bottom);
  const Rect bytes{inner.left / 8 * 8, 1, inner.right | 7, band.height() - 2};
  spread(image_create_copy(band), {true, kThreeByThree, band.bounds(), bytes}, band);
  if (bytes.left > 0) return;
  for (int y = bytes.top; y <= bytes.bottom; ++y) set_white(band.row(y), 0);
}

void clean_line_borders(ImageView source, MutableImageView copy) {
  const int count = source.row_bytes();
  for (int y = 3; y < source.height() - 3; ++y) {
    const uint8_t* stroke = source.row(y);
    for (const int outward : {-1, 1}) {
      uint8_t* __restrict border = copy.row(y + outward);
      const uint8_t* near = copy.row(y + 2 * outward);
      const uint8_t* far = copy.row(y + 3 * outward);
      // Black is added beside a black stroke where the next two rows outward are white. Those are
      // read from the copy, so earlier thickening counts: strokes in rows 10 and 14 add 9, 11 and
      // 15, but not 13.
      for (int i = 0; i < count; ++i) border[i] &= stroke[i] | ~(near[i] & far[i]);
    }
  }
}

Status erode_black(ImageView source, Window window, std::optional<Rect> rect,
                   MutableImageView destination) {
  window = limited(window);
  return copy_and_spread(
      source, {true, window, source.bounds(), examined_pixels(source, window, rect)}, destination);
}

Status dilate_black_masked(ImageView source, Window window, std::optional<Rect> rect,
                           ImageView mask, MutableImageView destination) {
  if (!mask.empty() && !(mask.is_bitonal() && imaging::same_size(mask, source))) {
    return return_error(Status::kImageParam);
  }
  window = limited(window);
  // Seen from the pixel that is reached, the window lies the other way round.
  const Window reversed{window.after, window.before};
  return copy_and_spread(
      source, {false, reversed, examined_pixels(source, window, rect), source.bounds(), mask},
      destination);
}

Status extract_clean_region(ImageView source, const CleanRegion& settings,
                            MutableImageView destination) {
  if (source.empty() || destination.empty() || source.format() != destination.format()) {
    return return_error(Status::kImageParam);
  }
  const Rect rect = settings.rect.value_or(source.bounds()).clipped_to(source.bounds());
  Image cores = image_create_like(source, kWhite);
  EQPX_TRY(erode_black(source, settings.window, rect, cores));
  if (settings.remove_specks) filter_components_by_table(cores, rect);
  EQPX_TRY(dilate_black_masked(cores, settings.window, rect, source, cores));
  // Written last, since `destination` may be the source, which serves as the mask until here.
  copy_rows(cores, destination);
  return Status::kOk;
}

}  // namespace eqpx
