/*
 * Keeps a tree of views linked both ways: a parent owns its children from back to front, and a
 * child holds a weak link to its parent. Both insertions detach the view first, so it is never
 * listed twice. A parent must itself be owned by a shared pointer, or the links to it stay empty.
 */
#include "webshellplugin/platform/view.h"

#include <algorithm>

namespace webshell::platform {

void View::addSubview(const std::shared_ptr<View>& view) {
  if (!view || view.get() == this) return;
  view->removeFromSuperview();
  children_.push_back(view);
  view->parent_ = weak_from_this();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view,
                              const std::shared_ptr<View>& sibling) {
  if (!view || view.get() == this) return;
  // Detaching comes before the search, since it may erase from this same list and invalidate the
  // iterator. A view given as its own sibling is then not found and lands in front.
  view->removeFromSuperview();
  auto place = std::find(children_.begin(), children_.end(), sibling);
  children_.insert(place, view);
  view->parent_ = weak_from_this();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto place = std::find(children_.begin(), children_.end(), view);
  if (place == children_.end()) return;
  // With children a, b, c, d, bringing b forward gives a, c, d, b.
  std::rotate(place, place + 1, children_.end());
}

void View::removeFromSuperview() {
  // The erase below may drop the last owner of this view, so nothing after it touches a member.
  const std::shared_ptr<View> parent = parent_.lock();
  parent_.reset();
  if (!parent) return;
  auto& siblings = parent->children_;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(),
                     [this](const std::shared_ptr<View>& child) { return child.get() == this; }),
      siblings.end());
}

bool View::isDescendantOfView(const View& ancestor) const {
  for (const View* view = this; view;) {
    if (view == &ancestor) return true;
    const std::shared_ptr<View> parent = view->parent_.lock();
    view = parent.get();  // The tree keeps the parent alive while the child is in it.
  }
  return false;
}

WebView::WebView(Rect frame) : View(frame), scrollView_(std::make_shared<View>(bounds())) {}

void SegmentedControl::select(int index) {
  if (index < 0 || index >= static_cast<int>(titles_.size())) return;
  // Stored before the call, so that the action already reads the new index; selecting the same
  // segment again calls it again.
  selected_ = index;
  if (changed_) changed_(index);
}

}  // namespace webshell::platform
