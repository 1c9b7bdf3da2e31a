/*
 * Turns characters into small distance fields that can be sampled at any scale. A face calls its
 * rasteriser on the first request for a character, `trace` converts the large drawing, and the
 * result is cached for later requests. `Face::open` supplies a rasteriser backed by FreeType, but
 * any function returning a `Raster` will do. Drawings have 100 pixels to the unit and distance
 * fields 50.
 */
#include "tools/train/render/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace train {
namespace {

// Makes the em about 143 pixels, so that a capital comes out about 100 pixels tall, which is one
// unit.
constexpr double kCapitalsPerEm = 0.7;

// Compares the fullest row with the middle one: if that has 12 pixels of ink, a serif or foot of
// 18 rules the glyph out. A middle row without ink also gives false. The ink must have at least
// one row.
bool is_plain_stem(const cv::Mat& ink) {
  std::vector<int> widths;
  for (int y = 0; y < ink.rows; ++y) widths.push_back(cv::countNonZero(ink.row(y)));
  return *std::max_element(widths.begin(), widths.end()) < 1.5 * widths[widths.size() / 2];
}

std::unique_ptr<Glyph> trace(const Raster& raster) {
  constexpr int kPad = 14;
  if (raster.coverage.empty()) return nullptr;
  cv::Mat ink;
  // An odd side gets one more pixel of padding so that halving comes out even: 71 rows become 14 +
  // 71 + 15 = 100, then 50.
  cv::copyMakeBorder(raster.coverage > 127, ink, kPad, kPad + raster.coverage.rows % 2, kPad,
                     kPad + raster.coverage.cols % 2, cv::BORDER_CONSTANT, 0);
  const cv::Rect box = cv::boundingRect(ink);
  if (box.empty()) return nullptr;

  cv::Mat inside, outside;
  cv::distanceTransform(ink, inside, cv::DIST_L2, 3);
  cv::distanceTransform(~ink, outside, cv::DIST_L2, 3);
  // An ink pixel at the edge gets about 1 + 0.5 and its paper neighbour -1 + 0.5. Taking 1 from
  // the ink leaves 0.5 and -0.5, with zero midway.
  cv::Mat depth = inside - outside + 0.5;
  cv::subtract(depth, 1.0, depth, ink);  // The outline lies between the pixels' centres.
  constexpr double kReduction = Glyph::kPixelsPerUnit / Raster::kPixelsPerUnit;
  cv::resize(depth, depth, {}, kReduction, kReduction, cv::INTER_AREA);

  constexpr float kUnit = 1.0f / Raster::kPixelsPerUnit;
  auto glyph = std::make_unique<Glyph>();
  // Six levels to a large pixel, so distances beyond about 21 of them, or 0.21 units, are clamped.
  depth.convertTo(glyph->distance, CV_8U, kReduction * Glyph::kLevelsPerPixel, 128);
  glyph->corner = cv::Point2f(raster.corner - cv::Point(kPad, kPad)) * kUnit;
  glyph->box = {glyph->corner + cv::Point2f(box.tl()) * kUnit, cv::Size2f(box.size()) * kUnit};
  glyph->advance = raster.advance * kUnit;
  // Across a stroke the mean distance to the edge is about a quarter of the width plus half a
  // pixel. A stroke 12 wide has a mean near 3.5, which gives back about 12.
  glyph->stroke = 4 * (cv::mean(inside, ink)[0] - 0.45) * kUnit;
  glyph->is_bar = is_plain_stem(ink(box));
  return glyph;
}

Raster rasterise(FT_Face font, char32_t character) {
  // Index 0 is the font's sign for a missing character, which would otherwise be drawn as a glyph.
  const FT_UInt index = FT_Get_Char_Index(font, character);
  if (index == 0 ||
      FT_Load_Glyph(font, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return {};
  }
  const FT_GlyphSlotRec& slot = *font->glyph;
  if (slot.bitmap.buffer == nullptr) return {};
  const cv::Mat pixels(slot.bitmap.rows, slot.bitmap.width, CV_8UC1, slot.bitmap.buffer,
                       slot.bitmap.pitch);
  // The pixels are cloned because FreeType reuses the slot for the next glyph. Its top counts
  // upwards from the baseline, hence the minus, and its advance is in 64ths of a pixel.
  return {pixels.clone(), {slot.bitmap_left, -slot.bitmap_top}, slot.advance.x / 64.0};
}

}  // namespace

float Glyph::depth_at(cv::Point2f point) const {
  const cv::Point2f at = (point - corner) * kPixelsPerUnit - cv::Point2f(0.5f, 0.5f);
  // Also guarantees that the right and lower neighbours read below exist.
  if (at.x < 0 || at.y < 0 || at.x >= distance.cols - 1 || at.y >= distance.rows - 1) return -1;
  const int x = static_cast<int>(at.x);
  const int y = static_cast<int>(at.y);
  const auto along = [&](const uint8_t* row) {
    return row[x] + (row[x + 1] - row[x]) * (at.x - x);
  };
  const float above = along(distance.ptr(y));
  const float level = above + (along(distance.ptr(y + 1)) - above) * (at.y - y);
  return (level - 128) * (1 / (kLevelsPerPixel * kPixelsPerUnit));
}

std::unique_ptr<Face> Face::open(const std::string& font_file) {
  static const FT_Library library = [] {
    FT_Library started = nullptr;
    FT_Init_FreeType(&started);
    return started;
  }();
  FT_Face opened = nullptr;
  if (FT_New_Face(library, font_file.c_str(), 0, &opened) != 0) {
    throw std::runtime_error("cannot read " + font_file);
  }
  // Shared because a `std::function` needs a copyable callable; the font closes when the last copy
  // goes.
  const std::shared_ptr<FT_FaceRec> font(opened, FT_Done_Face);
  FT_Set_Pixel_Sizes(opened, 0, cvRound(Raster::kPixelsPerUnit / kCapitalsPerEm));
  auto face = std::make_unique<Face>([font](char32_t c) { return rasterise(font.get(), c); });
  face->italic = font->style_flags & FT_STYLE_FLAG_ITALIC;
  face->bold = font->style_flags & FT_STYLE_FLAG_BOLD;
  return face;
}

const Glyph* Face::glyph(char32_t character) {
  // Held while rasterising too, since a FreeType face has a single glyph slot.
  const std::lock_guard lock(mutex_);
  // A character without a glyph stays cached as null, so it is not looked up in the font again.
  const auto [entry, is_new] = glyphs_.try_emplace(character);
  if (is_new) entry->second = trace(rasterise_(character));
  return entry->second.get();
}

}  // namespace train
