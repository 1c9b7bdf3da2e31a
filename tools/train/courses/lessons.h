// The building blocks of lessons: sources of prints, and ways to alter and label them.
#pragma once

#include <string>

#include "tools/train/courses/course.h"
#include "tools/train/render/band_photo.h"

namespace train {

// Characters appear about as often as they should be taught.
inline constexpr std::u32string_view kSmallLetters =
    U"abcdefghijklmnopqrstuvwxyzabcdefghilmnoprstuvwyacdehilnorstaeeinot";
inline constexpr std::u32string_view kCapitals = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::u32string_view kDigits = U"0123456789";

// Small letters, capitals and digits.
const std::u32string& alphanumerics();

// Some characters in some faces, as they are met.
struct Repertoire {
  unsigned roles;
  std::u32string characters;
  Conditions conditions{};
};

using PrintSource = std::function<std::optional<Print>(Studio&)>;

PrintSource glyphs(Repertoire repertoire);
PrintSource touching(Repertoire repertoire, int count = 2);
PrintSource textures();
PrintSource grounds();
PrintSource scribbles();

// Characters of faces with `roles` as a phone photographs a small zone, among `neighbours`.
struct BandPhotoRepertoire {
  unsigned roles;
  std::u32string characters;
  std::u32string neighbours;
  BandPhotoConditions conditions{};
};
PrintSource photographed(BandPhotoRepertoire repertoire);

PrintSource fragments(PrintSource source);
PrintSource counters(PrintSource source);
PrintSource components(PrintSource source);
PrintSource without_plain_marks(PrintSource source);

// Turned clockwise by one of these numbers of quarter turns.
PrintSource turned(PrintSource source, std::vector<int> quarter_turns);
inline PrintSource upside_down(PrintSource source) { return turned(std::move(source), {2}); }
inline PrintSource any_way_up(PrintSource source) {
  return turned(std::move(source), {0, 1, 2, 3});
}

ExampleMaker labelled(char label, PrintSource source);
inline ExampleMaker junk(PrintSource source) { return labelled(0, std::move(source)); }

// The label of a character in a face; 0 leaves it out.
using Labeller = std::function<char(char32_t, Face&)>;

// Glyphs under their labels; without a labeller each is its own.
ExampleMaker readings(Repertoire repertoire, Labeller labeller = {});
ExampleMaker photographed_readings(BandPhotoRepertoire repertoire);

}  // namespace train
