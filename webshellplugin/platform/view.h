// Headless views: the tree of rectangles that the plugin places over the page, with the few
// controls it uses. They hold state only; the tests operate the controls. Main queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webshellplugin/platform/color.h"

namespace webshell::platform {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

class View : public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {}) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  void setFrame(Rect frame) { frame_ = frame; }
  Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color color) { background_ = color; }

  // Children from back to front.
  const std::vector<std::shared_ptr<View>>& subviews() const { return children_; }
  std::shared_ptr<View> superview() const { return parent_.lock(); }

  // Each of these first takes the view out of its old parent.
  void addSubview(const std::shared_ptr<View>& view);
  // Just behind `sibling`; in front of all when `sibling` is no child of this view.
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  // True for the view itself too.
  bool isDescendantOfView(const View& ancestor) const;

 private:
  Rect frame_;
  bool hidden_ = false;
  Color background_ = Color::clear();
  std::vector<std::shared_ptr<View>> children_;
  std::weak_ptr<View> parent_;
};

// The page's view; its scroll view holds the page's content.
class WebView : public View {
 public:
  explicit WebView(Rect frame = {});
  const std::shared_ptr<View>& scrollView() const { return scrollView_; }

 private:
  std::shared_ptr<View> scrollView_;
};

// Calls its action each time the view it is attached to is tapped.
class TapRecognizer {
 public:
  explicit TapRecognizer(std::function<void()> action) : action_(std::move(action)) {}
  void tap() const {
    if (enabled_ && action_) action_();
  }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  std::function<void()> action_;
  bool enabled_ = true;
};

class SegmentedControl : public View {
 public:
  explicit SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {}
  const std::vector<std::string>& titles() const { return titles_; }
  int selectedSegmentIndex() const { return selected_; }  // -1: none
  void setSelectedSegmentIndex(int index) { selected_ = index; }
  void onValueChanged(std::function<void(int)> action) { changed_ = std::move(action); }
  // What a user's touch does: select, then tell.
  void select(int index);

 private:
  std::vector<std::string> titles_;
  int selected_ = -1;
  std::function<void(int)> changed_;
};

class Spinner : public View {
 public:
  void startAnimating() { animating_ = true; }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

 private:
  bool animating_ = false;
};

}  // namespace webshell::platform
