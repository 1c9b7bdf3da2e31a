/*
 * Keeps two offsets into a template's text, the start and the end of the current class, and moves
 * both on by searching for the next item opening. The marks are cut from a parallel string with
 * the same offsets. Starting has to come first, because it sets the text that the other calls
 * read, and that text must outlive the walk, which holds only a pointer to it.
 */
#include "engine/text/recognition/templates/template_walk.h"

#include <algorithm>

#include "engine/records/field_template.h"

namespace eqpx::textread {

Status TemplateWalk::start(const SingleByteText& text, int alternative, TemplateWalk& walk) {
  const std::string_view codes = text.codes;
  walk = {};
  walk.text_ = &text;
  // The text is taken to open with an item, whose opening is stepped over here.
  walk.at_ = std::min(kPositionItem.size(), codes.size());
  for (int skipped = 0; skipped < alternative; ++skipped) {
    // Run alternatives are counted too: skipping only the "1:1[" ones would land on another.
    const size_t position = codes.find(";" + String(kPositionItem), walk.at_);
    const size_t run = codes.find(";" + String(kRunItem), walk.at_);
    if (position == codes.npos && run == codes.npos) return return_error(Status::kImageProcessing);
    // npos is the largest value, so the smaller offset is the nearer match even when one search
    // fails.
    walk.at_ = position < run ? position + 1 + kPositionItem.size() : run + 1 + kRunItem.size();
  }
  walk.find_end();
  return Status::kOk;
}

std::string_view TemplateWalk::codes() const {
  return std::string_view(text_->codes).substr(at_, end_ - at_);
}

std::string_view TemplateWalk::marks() const {
  const std::string_view marks = text_->marks;
  // The marks may end before the codes do; a class beyond them has none.
  return at_ < marks.size() ? marks.substr(at_, end_ - at_) : std::string_view();
}

bool TemplateWalk::next() {
  if (end_ >= text_->codes.size()) return false;
  at_ = end_ + kPositionItem.size();
  find_end();
  return true;
}

void TemplateWalk::find_end() {
  end_ = std::min(text_->codes.find(kPositionItem, at_), text_->codes.size());
}

}  // namespace eqpx::textread
