#include "webshellplugin/standin/review_view.h"

#include "webshellplugin/standin/environment.h"

namespace webshell::standin {

void Environment::initializeImageReviewAndEdit() {
  reviewPreparedAfterLines_.store(platform_.systemLog().lines().size());
  reviewInitializations_.fetch_add(1);
}

std::shared_ptr<kit::tvxQAJImageReviewAndEdit> Environment::newImageReviewAndEdit() {
  auto view = std::make_shared<ReviewView>(reviewInitializations_.load() > 0);
  std::lock_guard lock(cameraMutex_);
  latestReview_ = view;
  return view;
}

std::shared_ptr<ReviewView> Environment::latestReview() const {
  std::lock_guard lock(cameraMutex_);
  return latestReview_.lock();
}

int ReviewView::setImage(std::shared_ptr<kit::tvxQAFImage> image) {
  if (setImageCode_ != 0) return setImageCode_;
  image_ = std::move(image);
  return 0;
}

}  // namespace webshell::standin
