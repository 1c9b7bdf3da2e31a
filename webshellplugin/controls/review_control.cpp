#include "webshellplugin/controls/review_control.h"

#include <cmath>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

constexpr bridge::Method<ReviewControl> kMethods[] = {
    {"addReviewEditView", &ReviewControl::addReviewEditView},
    {"removeReviewEditView", &ReviewControl::removeReviewEditView},
    {"setOptionsImageReviewEditControl", &ReviewControl::setOptionsImageReviewEditControl},
    {"getOptionsImageReviewEditControl", &ReviewControl::getOptionsImageReviewEditControl},
    {"setImagetoReview", &ReviewControl::setImagetoReview},
    {"getReviewImage", &ReviewControl::getReviewImage},
    {"clearReviewImage", &ReviewControl::clearReviewImage},
    {"showHighlights", &ReviewControl::showHighlights},
    {"clearHighlights", &ReviewControl::clearHighlights},
};

constexpr std::string_view kNoReviewImage = "No image is set for review";
// Rectangles whose tops differ by less than this many pixels lie on one line.
constexpr double kSameLinePixels = 7;
const platform::Color kSystemYellow = platform::Color::rgba(1, 0.8, 0, 1);

struct Corner {
  std::string_view name;
  kit::Point kit::tvxQAFTetragon::*point;
};
constexpr Corner kCorners[] = {{"TopLeft", &kit::tvxQAFTetragon::topLeft},
                               {"TopRight", &kit::tvxQAFTetragon::topRight},
                               {"BottomLeft", &kit::tvxQAFTetragon::bottomLeft},
                               {"BottomRight", &kit::tvxQAFTetragon::bottomRight}};

float floatEntry(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* value = bridge::presentEntry(dictionary, key);
  return value ? platform::floatValue(*value) : 0.0f;
}

std::string pointText(const kit::Point& point) {
  return "{" + platform::shortestText(point.x) + ", " + platform::shortestText(point.y) + "}";
}

bool nearDuplicate(const kit::tvxQAFBoundingRectangle& kept,
                   const kit::tvxQAFBoundingRectangle& candidate) {
  const double topDifference =
      static_cast<double>(kept.rectTop) - static_cast<double>(candidate.rectTop);
  const bool sameLine = topDifference > -kSameLinePixels && topDifference < kSameLinePixels;
  return kept == candidate || (kept.rectLeft == candidate.rectLeft && sameLine) ||
         (sameLine && kept.rectRight > candidate.rectLeft);
}

// The kit's review view wants its class prepared before the first one is made.
std::shared_ptr<kit::tvxQAJImageReviewAndEdit> preparedReviewView(kit::Environment& kit) {
  kit.initializeImageReviewAndEdit();
  return kit.newImageReviewAndEdit();
}

}  // namespace

ReviewControl::ReviewControl(bridge::Services& services)
    : ControlBase(services), view_(preparedReviewView(services.environment())) {}

bool ReviewControl::perform(std::string_view method, const host::Command& command) {
  return bridge::performFrom<ReviewControl>(*this, kMethods, method, command);
}

void ReviewControl::answerCodeZero(const host::Command& command) {
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void ReviewControl::addReviewEditView(const host::Command& command) {
  const host::Dictionary* layout = bridge::firstDictionary(*command);
  if (!layout) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  const std::optional<platform::Rect> frame = readLayout(*layout);
  const host::Value* visibility = bridge::presentEntry(*layout, "visibility");
  const bool visible = visibility && platform::boolValue(*visibility);
  services_.platform().mainQueue().async([this, command, frame, visible, webView = pluginWebView_] {
    if (!frame) {
      bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
      return;
    }
    if (!visible) {
      view_->setHidden(true);
    } else if (webView) {
      if (!view_->isDescendantOfView(*webView)) {
        view_->setFrame(*frame);
        webView->addSubview(view_);
      }
      webView->bringSubviewToFront(view_);
      view_->setHidden(false);
    }
    answerCodeZero(command);
  });
}

void ReviewControl::removeReviewEditView(const host::Command& command) {
  services_.platform().mainQueue().async([this, command] {
    view_->removeFromSuperview();
    answerCodeZero(command);
  });
}

void ReviewControl::setOptionsImageReviewEditControl(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  if (!options) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  if (const host::Dictionary* crop = bridge::dictionaryEntry(*options, "Crop")) {
    if (!applyCrop(*crop, *command)) return;
  }
  const host::Dictionary* tetragon = bridge::dictionaryEntry(*options, "Tetragon");
  if (tetragon) applyTetragon(*tetragon);
  view_->showCropRectangle(false);
  if (const host::Value* show = tetragon ? bridge::presentEntry(*tetragon, "show") : nullptr) {
    services_.logging().logLazily(
        [&] { return " tetragon show: " + platform::description(*show); });
    view_->showCropRectangle(platform::boolValue(*show));
  }
  answerCodeZero(command);
}

bool ReviewControl::applyCrop(const host::Dictionary& crop, const host::InvokedCommand& command) {
  services_.logging().logLazily([&] { return "crop opt: " + platform::description(crop); });
  if (const std::string* text = bridge::stringEntry(crop, "lineColor")) {
    const std::optional<platform::Color> color = colorWithHexString(*text, command);
    if (!color) return false;
    view_->setCropLineColor(*color);
  }
  if (const std::string* text = bridge::stringEntry(crop, "cornerColor")) {
    const std::optional<platform::Color> color = colorWithHexString(*text, command);
    if (!color) return false;
    view_->setCropCornerColor(*color);
  }
  if (const std::string* style = bridge::stringEntry(crop, "lineStyle")) {
    view_->setCropLineStyle(static_cast<int>(
        *style == "LINE_STYLE_SOLID" ? kit::CropLineStyle::Solid : kit::CropLineStyle::Dashed));
  }
  return true;
}

// Only all four corners replace the outline.
void ReviewControl::applyTetragon(const host::Dictionary& tetragon) {
  services_.logging().logLazily(
      [&] { return "tetragon options : " + platform::description(tetragon); });
  kit::tvxQAFTetragon outline;
  for (const Corner& corner : kCorners) {
    const host::Value* point = bridge::presentEntry(tetragon, corner.name);
    if (!point) return;
    const host::Dictionary* coordinates = point->asDictionary();
    (outline.*corner.point) =
        coordinates ? kit::Point{floatEntry(*coordinates, "x"), floatEntry(*coordinates, "y")}
                    : kit::Point{};
  }
  view_->setCropTetragon(outline);
  services_.logging().logLazily([&] {
    const kit::tvxQAFTetragon held = view_->cropTetragon();
    return "tetragon: " + pointText(held.topLeft) + " " + pointText(held.topRight) + " " +
           pointText(held.bottomLeft) + " " + pointText(held.bottomRight);
  });
}

void ReviewControl::getOptionsImageReviewEditControl(const host::Command& command) {
  const kit::tvxQAFTetragon tetragon = view_->cropTetragon();
  host::Dictionary corners;
  for (const Corner& corner : kCorners) {
    const kit::Point& point = tetragon.*corner.point;
    corners[std::string(corner.name)] =
        host::Dictionary{{"x", static_cast<float>(point.x)}, {"y", static_cast<float>(point.y)}};
  }
  delegate_.success(host::Dictionary{{"Tetragon", std::move(corners)}}, command->callbackId);
}

void ReviewControl::setImagetoReview(const host::Command& command) {
  const std::string* imageID = bridge::firstString(*command);
  if (!imageID) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  std::shared_ptr<kit::tvxQAFImage> image = services_.imageArray().getImageObjectWithID(*imageID);
  if (!image) {
    bridge::sendFailureText(delegate_, bridge::kImageIdNotValid, command->callbackId);
    return;
  }
  const int code = view_->setImage(std::move(image));
  if (code == 0) reviewImageID_ = *imageID;
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void ReviewControl::getReviewImage(const host::Command& command) {
  if (reviewImageID_.empty()) {
    bridge::sendFailureText(delegate_, kNoReviewImage, command->callbackId);
    return;
  }
  delegate_.success(host::Value(reviewImageID_), command->callbackId);
}

void ReviewControl::clearReviewImage(const host::Command& command) {
  view_->clearImage();
  answerCodeZero(command);
}

// Answers nothing, as the page expects.
void ReviewControl::showHighlights(const host::Command& command) {
  if (command->arguments.empty()) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  std::vector<kit::tvxQAFBoundingRectangle> highlights =
      highlightRectangles(bridge::firstArgument(*command));
  for (const kit::tvxQAFBoundingRectangle& rectangle : highlights) {
    services_.logging().logLazily([&] {
      return "top " + std::to_string(rectangle.rectTop) + " bottom " +
             std::to_string(rectangle.rectBottom) + " left " + std::to_string(rectangle.rectLeft) +
             " right " + std::to_string(rectangle.rectRight);
    });
  }
  view_->showHighlights(std::move(highlights));
  view_->setHighlightColor(kSystemYellow);
}

void ReviewControl::clearHighlights(const host::Command& command) {
  view_->clearHighlights();
  answerCodeZero(command);
}

std::vector<kit::tvxQAFBoundingRectangle> highlightRectangles(const host::Value* results) {
  std::vector<kit::tvxQAFBoundingRectangle> kept;
  const host::Array* array = results ? results->asArray() : nullptr;
  if (!array) return kept;
  for (const host::Value& element : *array) {
    const host::Dictionary* result = element.asDictionary();
    if (!result) continue;
    const float left = floatEntry(*result, "left"), top = floatEntry(*result, "top");
    const float width = floatEntry(*result, "width"), height = floatEntry(*result, "height");
    if (!(left >= 0 && top >= 0 && width > 0 && height > 0)) continue;
    const kit::tvxQAFBoundingRectangle candidate = kit::tvxQAFBoundingRectangle::withLeft(
        platform::saturatingInt32(static_cast<double>(left)),
        platform::saturatingInt32(static_cast<double>(top)),
        platform::saturatingInt32(static_cast<double>(width)),
        platform::saturatingInt32(static_cast<double>(height)));
    bool duplicate = false;
    for (const kit::tvxQAFBoundingRectangle& rectangle : kept)
      duplicate = duplicate || nearDuplicate(rectangle, candidate);
    if (!duplicate) kept.push_back(candidate);
  }
  return kept;
}

}  // namespace webshell::controls
