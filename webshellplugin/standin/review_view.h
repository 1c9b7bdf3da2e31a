// The stand-in kit's review and edit view: a property holder. Defaults: no image, white crop
// lines and corners, solid line style, a zero tetragon, crop rectangle shown, no highlights and a
// clear highlight colour. Setting an image answers code 0 unless a test scripted another code.
// Each view knows whether the review view had been prepared when it was made.
#pragma once

#include "webshellplugin/kit/review_view.h"

namespace webshell::standin {

class ReviewView : public kit::tvxQAJImageReviewAndEdit {
 public:
  explicit ReviewView(bool madeAfterPreparation) : madeAfterPreparation_(madeAfterPreparation) {}

  int setImage(std::shared_ptr<kit::tvxQAFImage> image) override;
  void clearImage() override { image_.reset(); }
  void setCropLineColor(platform::Color color) override { lineColor_ = color; }
  void setCropCornerColor(platform::Color color) override { cornerColor_ = color; }
  void setCropLineStyle(int style) override { lineStyle_ = style; }
  kit::tvxQAFTetragon cropTetragon() const override { return tetragon_; }
  void setCropTetragon(const kit::tvxQAFTetragon& tetragon) override { tetragon_ = tetragon; }
  void showCropRectangle(bool shown) override { cropShown_ = shown; }
  void showHighlights(std::vector<kit::tvxQAFBoundingRectangle> highlights) override {
    highlights_ = std::move(highlights);
  }
  void setHighlightColor(platform::Color color) override { highlightColor_ = color; }
  void clearHighlights() override { highlights_.clear(); }

  // Test side.
  void scriptSetImageCode(int code) { setImageCode_ = code; }
  bool madeAfterPreparation() const { return madeAfterPreparation_; }
  const std::shared_ptr<kit::tvxQAFImage>& image() const { return image_; }
  platform::Color cropLineColor() const { return lineColor_; }
  platform::Color cropCornerColor() const { return cornerColor_; }
  int cropLineStyle() const { return lineStyle_; }
  bool cropRectangleShown() const { return cropShown_; }
  const std::vector<kit::tvxQAFBoundingRectangle>& highlights() const { return highlights_; }
  platform::Color highlightColor() const { return highlightColor_; }

 private:
  const bool madeAfterPreparation_;
  std::shared_ptr<kit::tvxQAFImage> image_;
  platform::Color lineColor_ = platform::Color::rgba(1, 1, 1, 1);
  platform::Color cornerColor_ = platform::Color::rgba(1, 1, 1, 1);
  int lineStyle_ = static_cast<int>(kit::CropLineStyle::Solid);
  kit::tvxQAFTetragon tetragon_;
  bool cropShown_ = true;
  std::vector<kit::tvxQAFBoundingRectangle> highlights_;
  platform::Color highlightColor_ = platform::Color::clear();
  int setImageCode_ = 0;
};

}  // namespace webshell::standin
