// What elements and fields have in common: an id and a place on a page.
#pragma once

#include "vel/document/rectangle.h"

namespace tavex::vel::document {

class Document;

class PageItem {
 public:
  bool operator==(const PageItem&) const = default;

  // The item's position in its document's list; only the document changes it.
  int getId() const { return id_; }

  // Negative for an item that lies on no page.
  int getPageIndex() const { return page_index_; }
  void setPageIndex(int page_index) { page_index_ = page_index; }

  // In page pixels.
  const Rectangle& getRectangle() const { return rectangle_; }
  void setRectangle(const Rectangle& rectangle) { rectangle_ = rectangle; }

  // `normalized` scales the page to Page::NORMALIZED_WIDTH by Page::NORMALIZED_HEIGHT; `stacked`
  // moves the rectangle down by the pages before its own. With either flag, throws for a null
  // document or a page that it lacks.
  Rectangle getRectangle(const Document* document, bool normalized, bool stacked) const;

  // Whether `other` lies on the same page and within this item's rectangle.
  bool holds(const PageItem& other) const {
    return page_index_ == other.page_index_ && rectangle_.contains(other.rectangle_);
  }

 protected:
  PageItem() = default;
  PageItem(int id, int page_index, const Rectangle& rectangle)
      : id_(id), page_index_(page_index), rectangle_(rectangle) {}

 private:
  friend class Document;

  int id_ = -1;
  int page_index_ = -1;
  Rectangle rectangle_;
};

}  // namespace tavex::vel::document
