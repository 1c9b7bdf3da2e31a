// One recognised word on a page.
#pragma once

#include <string>
#include <utility>

#include "vel/document/page_item.h"

namespace tavex::vel::document {

class Element : public PageItem {
 public:
  Element() = default;
  // Throws for a rectangle that is not upright.
  Element(int id, int page_index, const Rectangle& rectangle, std::wstring token);

  bool operator==(const Element&) const = default;

  const std::wstring& getToken() const { return token_; }
  std::wstring& getToken() { return token_; }
  void setToken(std::wstring token) { token_ = std::move(token); }

  // The position of the first field of `document` that holds this word, or -1.
  int getFieldIndex(const Document* document) const;

 private:
  std::wstring token_;
};

}  // namespace tavex::vel::document
