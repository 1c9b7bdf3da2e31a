// Typefaces as sets of glyph shapes that can be drawn at any size and weight.
//
// Lengths are in units of about a capital's height; y runs down from the baseline.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <unordered_map>

namespace train {

struct Glyph {
  static constexpr float kPixelsPerUnit = 50;
  static constexpr float kLevelsPerPixel = 12;

  cv::Mat distance;    // To the outline: 128 on it, more inside.
  cv::Point2f corner;  // Of `distance`.
  cv::Rect2f box;      // Of the ink.
  float advance = 0;
  float stroke = 0;     // Mean width.
  bool is_bar = false;  // A plain stem without serifs.

  // In units, positive inside.
  float depth_at(cv::Point2f point) const;
};

// A glyph drawn large.
struct Raster {
  static constexpr int kPixelsPerUnit = 100;

  cv::Mat coverage;  // Empty if the face lacks the character.
  cv::Point corner;
  double advance = 0;  // Pixels.
};

class Face {
 public:
  using Rasteriser = std::function<Raster(char32_t)>;

  explicit Face(Rasteriser rasterise) : rasterise_(std::move(rasterise)) {}
  static std::unique_ptr<Face> open(const std::string& font_file);

  // Null if the face lacks the character. Safe on any thread.
  const Glyph* glyph(char32_t character);

  bool italic = false;
  bool bold = false;

 private:
  Rasteriser rasterise_;
  std::mutex mutex_;
  std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;
};

}  // namespace train
