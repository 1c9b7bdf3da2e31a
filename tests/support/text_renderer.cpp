/*
 * Writes a line of UTF-8 text onto an image, glyph by glyph, with FreeType. The text is decoded
 * one character at a time, the chosen face renders each to an 8-bit coverage map, and the ink is
 * blended into the image by that coverage. Faces are opened on first use and kept for the life of
 * the thread.
 */
#include "tests/support/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <bit>
#include <map>
#include <stdexcept>
#include <string>

namespace test_support {
namespace {

const std::map<Face, std::string> kFontFiles = {
    {Face::kSans, "truetype/paratype/PTS55F.ttf"},
    {Face::kSansBold, "truetype/crosextra/Carlito-Bold.ttf"},
    {Face::kSerif, "truetype/crosextra/Caladea-Regular.ttf"},
    {Face::kSerifItalic, "truetype/crosextra/Caladea-Italic.ttf"},
    {Face::kMono, "truetype/paratype/PTM55F.ttf"},
    {Face::kCyrillic, "truetype/paratype/PTF55F.ttf"},
    {Face::kHand, "truetype/kristi/Kristi.ttf"},
    {Face::kOcrB, "opentype/ocr-b/OCRB.otf"},
};

class Fonts {
 public:
  Fonts() { FT_Init_FreeType(&library_); }
  // Closing the library also frees the faces opened from it, so the map needs no cleanup of its
  // own.
  ~Fonts() { FT_Done_FreeType(library_); }

  FT_Face open(Face face) {
    // A face asked for the first time gets a null entry here, which is what sends it to
    // FT_New_Face below.
    FT_Face& font = fonts_[face];
    const std::string path = "/usr/share/fonts/" + kFontFiles.at(face);
    if (!font && FT_New_Face(library_, path.c_str(), 0, &font) != 0) {
      throw std::runtime_error("cannot open " + path);
    }
    return font;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<Face, FT_Face> fonts_;
};

// Needs a non-empty, well-formed text. The leading one bits of the first byte give the sequence's
// length, 0 for ASCII: D0 96 has two, so 10 hex is kept, shifted by 6 and joined with 16 hex to
// U+0416.
char32_t take_character(std::string_view& text) {
  const int ones = std::countl_one(static_cast<uint8_t>(text[0]));
  char32_t character = text[0] & (0x7F >> ones);
  for (int i = 1; i < ones; ++i) character = character << 6 | (text[i] & 0x3F);
  text.remove_prefix(std::max(ones, 1));
  return character;
}

}  // namespace

void stamp(cv::Mat& image, const cv::Mat& coverage, cv::Point top_left, const cv::Scalar& ink) {
  const cv::Rect area = cv::Rect(top_left, coverage.size()) & cv::Rect({}, image.size());
  for (int y = area.y; y < area.br().y; ++y) {
    for (int x = area.x; x < area.br().x; ++x) {
      const double share = coverage.at<uint8_t>(y - top_left.y, x - top_left.x) / 255.0;
      uint8_t* pixel = image.ptr(y, x);
      for (int c = 0; c < image.channels(); ++c) {
        pixel[c] = cv::saturate_cast<uint8_t>(pixel[c] + share * (ink[c] - pixel[c]));
      }
    }
  }
}

cv::Rect draw_text(cv::Mat& image, std::string_view text, cv::Point origin,
                   const TextStyle& style) {
  thread_local Fonts fonts;
  const FT_Face font = fonts.open(style.face);
  FT_Set_Pixel_Sizes(font, 0, style.size);

  cv::Rect inked;
  for (double x = origin.x; !text.empty();) {
    const char32_t character = take_character(text);
    FT_Load_Char(font, character, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
    const FT_GlyphSlot glyph = font->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    if (bitmap.rows > 0 && bitmap.width > 0) {
      const cv::Mat coverage(bitmap.rows, bitmap.width, CV_8UC1, bitmap.buffer, bitmap.pitch);
      const cv::Point top_left(cvRound(x) + glyph->bitmap_left, origin.y - glyph->bitmap_top);
      stamp(image, coverage, top_left, style.ink);
      // The box takes in the whole bitmap, even where stamp clipped it at the image's edge.
      inked |= cv::Rect(top_left, coverage.size());
    }
    if (character == U' ' && style.word_space > 0) {
      x += style.word_space * style.size;
    } else {
      // FreeType counts advances in 64ths of a pixel; x keeps the fraction, so rounding errors do
      // not add up along the line.
      x += style.pitch > 0 ? style.pitch : glyph->advance.x / 64.0;
    }
    if (character != U' ') x += style.tracking * style.size;
  }
  return inked;
}

}  // namespace test_support
