/*
 * Composes small functions into lessons. A source picks a face and characters and yields a print
 * or nothing; wrappers alter that print, and a maker finally samples it under a label. Everything
 * random comes from the studio handed in at each call, and the closures hold copies of their
 * settings, so they can outlive the course builders. An empty result passes through every layer up
 * to the course, which then tries again.
 */
#include "tools/train/courses/lessons.h"

#include "tools/train/render/junk.h"

namespace train {
namespace {

template <class Change>
PrintSource altered(PrintSource source, Change change) {
  // The change may itself return nothing, which is how a wrapper such as without_plain_marks
  // rejects a print.
  return [=](Studio& studio) -> std::optional<Print> {
    const std::optional<Print> print = source(studio);
    if (!print) return std::nullopt;
    return change(*print, studio.random);
  };
}

}  // namespace

// Repeats act as weights: e stands here five times, a capital or a digit twice, and z once. Built
// on the first call and shared from then on.
const std::u32string& alphanumerics() {
  static const std::u32string characters = std::u32string(kSmallLetters)
                                               .append(kCapitals)
                                               .append(kCapitals)
                                               .append(kDigits)
                                               .append(kDigits);
  return characters;
}

PrintSource glyphs(Repertoire repertoire) {
  return [=](Studio& studio) {
    Face& face = studio.fonts.pick(repertoire.roles, studio.random);
    const char32_t character = studio.random.pick(repertoire.characters);
    return print_lettering(set_text(face, {&character, 1}), repertoire.conditions, studio);
  };
}

PrintSource touching(Repertoire repertoire, int count) {
  return [=](Studio& studio) {
    Face& face = studio.fonts.pick(repertoire.roles, studio.random);
    std::u32string text;
    // Each character is drawn on its own, so a pair may be the same letter twice.
    for (int i = 0; i < count; ++i) text += studio.random.pick(repertoire.characters);
    return print_touching(face, text, repertoire.conditions, studio);
  };
}

PrintSource textures() {
  return [](Studio& studio) { return print_texture(studio.random); };
}

PrintSource grounds() {
  return [](Studio& studio) { return print_ground(studio.random); };
}

PrintSource scribbles() {
  return [](Studio& studio) { return print_scribble(studio.random); };
}

PrintSource photographed(BandPhotoRepertoire repertoire) {
  return [=](Studio& studio) {
    Face& face = studio.fonts.pick(repertoire.roles, studio.random);
    const char32_t character = studio.random.pick(repertoire.characters);
    return photograph_in_band(face, character, repertoire.neighbours, repertoire.conditions,
                              studio);
  };
}

PrintSource fragments(PrintSource source) { return altered(std::move(source), cut_fragment); }

PrintSource counters(PrintSource source) { return altered(std::move(source), cut_counter); }

PrintSource components(PrintSource source) {
  return altered(std::move(source), [](const Print& print, Random& random) {
    return pick_component(print.view(), random);
  });
}

PrintSource without_plain_marks(PrintSource source) {
  return altered(std::move(source), [](const Print& print, Random&) {
    return is_plain_mark(print) ? std::nullopt : std::optional(print);
  });
}

PrintSource turned(PrintSource source, std::vector<int> quarter_turns) {
  return altered(std::move(source), [=](const Print& print, Random& random) {
    return turn_print(print, random.pick(quarter_turns));
  });
}

// A label of 0 is kept, not dropped: it marks the example as junk. Compare readings, where 0 from
// the labeller discards the attempt.
ExampleMaker labelled(char label, PrintSource source) {
  return [=](Studio& studio) { return label_print(source(studio), label, studio); };
}

ExampleMaker readings(Repertoire repertoire, Labeller labeller) {
  return [=](Studio& studio) -> std::optional<Example> {
    Face& face = studio.fonts.pick(repertoire.roles, studio.random);
    const char32_t character = studio.random.pick(repertoire.characters);
    const Lettering lettering = set_text(face, {&character, 1});
    // Checked before the labeller runs, so that it is not asked about a character that gave no
    // lettering.
    if (lettering.empty()) return std::nullopt;
    const char label = labeller ? labeller(character, face) : static_cast<char>(character);
    // Passed on, a 0 would turn a character that the labeller wants left out into junk, and teach
    // the network to reject it.
    if (label == 0) return std::nullopt;
    return label_print(print_lettering(lettering, repertoire.conditions, studio), label, studio);
  };
}

// The character is its own label, cut down to a char, so the repertoire should keep to ASCII.
ExampleMaker photographed_readings(BandPhotoRepertoire repertoire) {
  return [=](Studio& studio) -> std::optional<Example> {
    Face& face = studio.fonts.pick(repertoire.roles, studio.random);
    const char32_t character = studio.random.pick(repertoire.characters);
    return label_print(
        photograph_in_band(face, character, repertoire.neighbours, repertoire.conditions, studio),
        static_cast<char>(character), studio);
  };
}

}  // namespace train
