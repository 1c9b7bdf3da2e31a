/*
 * Fills a blob with distinct glyph bit patterns, each followed by the code it stands for. For one
 * subject after another it prints random characters in random fonts, samples them and keeps
 * patterns not met before, until the subject's count is reached. One seeded studio serves all
 * subjects, so the order of subjects and draws decides the result.
 */
#include "tools/train/templates.h"

#include <algorithm>
#include <set>

#include "engine/text/network/glyph_templates.h"
#include "tools/train/render/press.h"

namespace train {
namespace {

struct Subject {
  std::string_view code;
  // Drawn from evenly by position, so repeats act as weights: "llll|/" gives l four times in six.
  std::u32string_view characters;
  size_t count;
};

// The matcher is only asked about what was read as a bar or a 1, or as an O or a U.
constexpr Subject kSubjects[] = {
    {"i", U"i", 420},   {eqpx::kGraveICode, U"ì", 30},
    {"1", U"1", 260},   {"|", U"llll|/", 420},
    {"I", U"I", 160},   {"j", U"j", 50},
    {"!", U"!", 40},    {"t", U"t", 40},
    {"1'", U"í", 50},   {"1^", U"î", 20},
    {"1:", U"ï", 20},   {"|/", U"ł", 20},
    {"O", U"Oo0", 180}, {eqpx::kSharpSCode, U"ß", 160},
    {"U", U"Uu", 140},  {"B", U"B", 60},
    {"D", U"D", 30},    {"8", U"8", 30},
    {"O:", U"Öö", 50},  {"U:", U"Üü", 50},
    {"O'", U"Óó", 30},  {"U'", U"Úú", 30},
};

// Relies on a tight box, whose first and last rows hold ink: a blank row must then lie between two
// parts, such as dot and stem.
bool has_blank_row(const Print& print) {
  cv::Mat row_ink;
  cv::reduce(print.view(), row_ink, 1, cv::REDUCE_MAX);
  return cv::countNonZero(row_ink) < row_ink.rows;
}

}  // namespace

Blob make_glyph_templates(const FontLibrary& fonts) {
  Studio studio{fonts, Random("glyph_templates"), 0.6};
  std::vector<Subject> subjects(std::begin(kSubjects), std::end(kSubjects));
  std::sort(subjects.begin(), subjects.end(),
            [](const Subject& a, const Subject& b) { return a.code < b.code; });
  Blob blob;
  // Shared by all subjects, so a pattern belongs to the first code that produced it.
  std::set<eqpx::GlyphBits> seen;
  for (const Subject& subject : subjects) {
    // Rejected prints and duplicates do not count, so the loop runs until enough new patterns turn
    // up.
    for (const size_t goal = seen.size() + subject.count; seen.size() < goal;) {
      const char32_t character = studio.random.pick(subject.characters);
      const Lettering lettering = set_text(fonts.pick(kText, studio.random), {&character, 1});
      const std::optional<Print> print = print_lettering(lettering, {.loose_box = 0}, studio);
      // An i whose dot has run into its stem would make every bar an i.
      if (!print || (character == 'i' && !has_blank_row(*print))) continue;
      const eqpx::GlyphBits bits = eqpx::sample_glyph_bits(sample_print(*print, studio.random));
      if (!seen.insert(bits).second) continue;
      blob.insert(blob.end(), bits.begin(), bits.end());
      blob.insert(blob.end(), subject.code.begin(), subject.code.end());
      // Pads the record just written to full size; `seen` has one entry per record.
      blob.resize(seen.size() * sizeof(eqpx::GlyphTemplate));
    }
  }
  return blob;
}

}  // namespace train
