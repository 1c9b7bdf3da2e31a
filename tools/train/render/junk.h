// Things that are not characters but get shown to the networks all the same.
#pragma once

#include "tools/train/render/press.h"

namespace train {

// A blotch of a photograph, of wood grain or of security print.
std::optional<Print> print_texture(Random& random);

// A character's cell of a patterned ground, as a band's binariser leaves it: specks, broken strokes
// of hatching, and now and then the edge of the strip that the ground meets.
std::optional<Print> print_ground(Random& random);

// A few loops of a pen.
std::optional<Print> print_scribble(Random& random);

// `text` set so tight that each glyph meets the next; empty if the face lacks any of it.
Lettering set_touching(Face& face, std::u32string_view text, Random& random);

// `text` set so tight that it runs together.
std::optional<Print> print_touching(Face& face, std::u32string_view text,
                                    const Conditions& conditions, Studio& studio);

// What a wrong cut leaves of `print`. Never a plain bar or dot, which are characters.
std::optional<Print> cut_fragment(const Print& print, Random& random);

// A hole or bay of `print`, which is ink when a page is searched for light text.
std::optional<Print> cut_counter(const Print& print, Random& random);

// Whether it could pass for a stop, a dash or a bar.
bool is_plain_mark(const Print& print);

}  // namespace train
