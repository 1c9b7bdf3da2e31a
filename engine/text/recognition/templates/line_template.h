// A line's field template, loaded: which characters may stand where. For its syntax see
// engine/records/field_template.h.
#pragma once

#include "engine/core/glyph_table.h"
#include "engine/text/recognition/chars/char_set.h"

namespace eqpx::textread {

struct field_template_item_type {
  int min = 1;
  int max = 1;
  CharSet allowed;

  // Spaces are not read but put in afterwards.
  bool is_fixed_space() const { return min == 1 && allowed == CharSet(" "); }
};

// One alternative.
struct field_template_type {
  Vector<field_template_item_type> items;
  CharSet allowed;
  int required = 0;     // How many characters have to be read.
  String label;         // Such as a date's format.
  bool is_run = false;  // Its one item reads any number of characters.
};

// An empty alternative admits any number of any character.
field_template_type load_field_template(std::string_view codes);

struct LineTemplate {
  bool is_free_text = false;  // Else each alternative has fixed positions.
  Vector<field_template_type> alternatives;
  CharSet allowed;      // By any of them.
  SingleByteText text;  // As written, for the walks of template_walk.h.

  int index_of(const field_template_type& alternative) const {
    return static_cast<int>(&alternative - alternatives.data());
  }
};

// `text` is UTF-8. `labels` has one label for each alternative, separated by ';'.
LineTemplate load_line_template(std::string_view text, std::string_view labels);

}  // namespace eqpx::textread
