// The review and edit view over the page: shows a stored image with an editable crop outline and
// highlighted rectangles. The view lives as long as the control; removing it only takes it off
// the page. Actions answer at once, except adding and removing the view, which wait for the
// main queue.
#pragma once

#include <string>

#include "webshellplugin/controls/control_base.h"
#include "webshellplugin/kit/review_view.h"

namespace webshell::controls {

class ReviewControl : public ControlBase {
 public:
  explicit ReviewControl(bridge::Services& services);

  bool perform(std::string_view method, const host::Command& command) override;
  const std::shared_ptr<kit::tvxQAJImageReviewAndEdit>& reviewView() const { return view_; }

  void addReviewEditView(const host::Command& command);
  void removeReviewEditView(const host::Command& command);
  void setOptionsImageReviewEditControl(const host::Command& command);
  void getOptionsImageReviewEditControl(const host::Command& command);
  void setImagetoReview(const host::Command& command);
  void getReviewImage(const host::Command& command);
  void clearReviewImage(const host::Command& command);
  void showHighlights(const host::Command& command);
  void clearHighlights(const host::Command& command);

 private:
  // False when a colour was refused: the action then stops unanswered otherwise.
  bool applyCrop(const host::Dictionary& crop, const host::InvokedCommand& command);
  void applyTetragon(const host::Dictionary& tetragon);
  void answerCodeZero(const host::Command& command);

  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> view_;
  std::string reviewImageID_;
};

// The highlights that the page's result rectangles give: those with a place and a size, without
// the near-duplicates of one already kept on about the same line.
std::vector<kit::tvxQAFBoundingRectangle> highlightRectangles(const host::Value* results);

}  // namespace webshell::controls
