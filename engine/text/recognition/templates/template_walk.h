// Steps through the written text of a template one "1:1[" item at a time. This is how a chosen
// alternative lends its letters their marks and tells a month's name which case to take: each
// class is the text from just after an item's opening up to the next "1:1[", brackets, ranges and
// all, so that a letter is found where it was written.
#pragma once

#include "engine/core/glyph_table.h"
#include "engine/core/status.h"

namespace eqpx::textread {

class TemplateWalk {
 public:
  // At the first class of the alternative with this index, counted as the template is split into
  // alternatives. kImageProcessing when the text has no such alternative.
  static Status start(const SingleByteText& text, int alternative, TemplateWalk& walk);

  // The current class, and the marks written on its letters.
  std::string_view codes() const;
  std::string_view marks() const;

  // On to the class of the next item; false, staying put, when none follows.
  bool next();

 private:
  void find_end();

  const SingleByteText* text_ = nullptr;
  size_t at_ = 0;
  size_t end_ = 0;
};

}  // namespace eqpx::textread
