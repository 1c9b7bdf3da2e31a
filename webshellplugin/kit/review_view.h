// The capture kit's review and edit view: shows one image with an editable crop outline and
// highlighted rectangles. Main queue only.
#pragma once

#include <memory>
#include <vector>

#include "webshellplugin/kit/geometry.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/view.h"

namespace webshell::kit {

// Kit values of `setCropLineStyle`.
enum class CropLineStyle { Solid = 0, Dashed = 1 };

// A rectangle in image pixels, made from its left, top, width and height.
struct tvxQAFBoundingRectangle {
  int rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
  static tvxQAFBoundingRectangle withLeft(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
  }
  bool operator==(const tvxQAFBoundingRectangle&) const = default;
};

class tvxQAJImageReviewAndEdit : public platform::View {
 public:
  virtual int setImage(std::shared_ptr<tvxQAFImage> image) = 0;  // a kit code
  virtual void clearImage() = 0;
  virtual void setCropLineColor(platform::Color color) = 0;
  virtual void setCropCornerColor(platform::Color color) = 0;
  virtual void setCropLineStyle(int style) = 0;  // a `CropLineStyle`
  virtual tvxQAFTetragon cropTetragon() const = 0;
  virtual void setCropTetragon(const tvxQAFTetragon& tetragon) = 0;
  virtual void showCropRectangle(bool shown) = 0;
  virtual void showHighlights(std::vector<tvxQAFBoundingRectangle> highlights) = 0;
  virtual void setHighlightColor(platform::Color color) = 0;
  virtual void clearHighlights() = 0;
};

}  // namespace webshell::kit
