// The readers of printed Latin text and their helpers.
#include <opencv2/imgproc.hpp>

#include "tools/train/courses/latin_marks.h"
#include "tools/train/courses/lessons.h"
#include "tools/train/render/junk.h"

namespace train {
namespace {

namespace slot = eqpx::char_slot;

constexpr std::u32string_view kPunctuation = U"!\"#$%&()*+,-.:;<=>?@[]^{|}~/\\'_,,..--:/()’“”";
constexpr unsigned kPrinted = kText | kOcrB;

bool has(std::string_view alphabet, char label) { return alphabet.find(label) != alphabet.npos; }

// An old-style 1 is a small capital I.
bool has_old_style_figures(Face& face) {
  const Glyph* one = face.glyph('1');
  const Glyph* capital = face.glyph('H');
  return one && capital && one->box.height < 0.85 * capital->box.height;
}

char nearest_ascii(char32_t character) {
  if (character == U'’') return '\'';
  return character == U'“' || character == U'”' ? '"' : spell(character).base;
}

// The class that `character` falls into once its size and height on the line are lost.
char fold(char32_t character, Face& face, std::string_view alphabet) {
  const char base = nearest_ascii(character);
  if (base == '1' && has_old_style_figures(face)) return 0;
  const bool is_bar = (base == 'I' && face.glyph('I')->is_bar) || base == '\\' ||
                      (base == 'i' && character != U'i' && character != U'į');
  if (is_bar && has(alphabet, '|')) return '|';
  if (base != '\\' && has(alphabet, base)) return base;

  constexpr std::string_view kLookAlikes = "copsuvwxz0lI/'_";
  constexpr std::string_view kClasses = "COPSUVWXZO|||,-";
  const size_t at = kLookAlikes.find(base);
  return at != kLookAlikes.npos && has(alphabet, kClasses[at]) ? kClasses[at] : 0;
}

Labeller folded_into(std::string_view alphabet) {
  return [=](char32_t character, Face& face) { return fold(character, face, alphabet); };
}

std::u32string marked_letters() {
  std::u32string letters = U"ÄÖÜÉÑäöüéèàáíóñç";  // The commonest, twice.
  for (const MarkedLetters& row : kMarkedLetters) letters += row.letters;
  return letters;
}

// What a wrong segmentation yields. A split is taken when its pieces outscore the whole.
void add_junk(Course& course, unsigned roles, double share) {
  // Without the letters whose halves, pairs or turns are letters too.
  const Repertoire joinable{roles, U"abcdefghkmnopstuvwxyzaeeorstil"};
  const Repertoire capitals{roles, std::u32string(kCapitals).append(kDigits)};
  const std::vector<Lesson> lessons = {
      {0.27 * share, junk(touching(joinable))},
      {0.15 * share, junk(touching(capitals))},
      {0.04 * share, junk(touching(joinable, 3))},
      {0.16 * share, junk(fragments(glyphs({roles, U"AHKMNRTUVWXYZ245aeghkxyz"})))},
      {0.08 * share, junk(upside_down(glyphs({roles, U"ABCDEFGKQRY24ekr"})))},
      {0.06 * share, junk(turned(glyphs({roles, U"ABFGKPRSTY245aefghkty"}), {1, 3}))},
      {0.21 * share, junk(without_plain_marks(textures()))},
      {0.03 * share, junk(without_plain_marks(scribbles()))},
  };
  course.lessons.insert(course.lessons.end(), lessons.begin(), lessons.end());
}

Course generic_reader(int slot, double millions, double marked_share, double junk_share) {
  Course course = char_course(slot, eqpx::kTextSampling, millions);
  const Labeller folded = folded_into(course.alphabet);
  course.lessons = {
      {80, readings({kPrinted, alphanumerics()}, folded)},
      {0.8, readings({kText, U"ı"}, folded), /*measured=*/false},  // An i that has lost its dot.
      {16, readings({kPrinted, std::u32string(kPunctuation), {.min_height = 15}}, folded)},
      {marked_share, readings({kText, marked_letters(), {.min_height = 14}}, folded),
       /*measured=*/slot == slot::kLatinGeneric},
  };
  add_junk(course, kText, junk_share);
  return course;
}

// Pairs that print as ligatures or touch in tight setting. Whole, they are junk, so that the page
// reader tries to split them; cut, each piece is its letter.
const std::vector<std::u32string> kTouchingPairs = {U"fi", U"fl", U"ff", U"ffi", U"ffl", U"ft",
                                                    U"ri", U"gi", U"fr", U"it",  U"be",  U"ed"};
// Pairs whose serifs meet when a serif face is set tight, and whose whole would pass for one
// letter: rn for m, ry for p, th for M and so on.
const std::vector<std::u32string> kSerifPairs = {U"rn", U"rt", U"ry", U"tw", U"th", U"wi", U"ev",
                                                 U"rc", U"re", U"tr", U"rd", U"ef", U"ty", U"fo"};

PrintSource touching_pairs(unsigned roles,
                           const std::vector<std::u32string>& pairs = kTouchingPairs) {
  return [=](Studio& studio) {
    Face& face = studio.fonts.pick(roles, studio.random);
    return print_touching(face, studio.random.pick(pairs), {}, studio);
  };
}

// One letter of a touching pair, cut where the letters meet, as a split leaves it.
ExampleMaker cut_pairs(unsigned roles, Labeller labeller,
                       const std::vector<std::u32string>& pairs = kTouchingPairs) {
  return [=](Studio& studio) -> std::optional<Example> {
    Random& random = studio.random;
    Face& face = studio.fonts.pick(roles, random);
    const std::u32string& pair = random.pick(pairs);
    const Lettering lettering = set_touching(face, pair, random);
    if (lettering.empty()) return std::nullopt;
    const size_t piece = random.below(pair.size());
    const char label = labeller(pair[piece], face);
    const std::optional<Print> print = print_lettering(lettering, {.loose_box = 0}, studio);
    if (label == 0 || !print) return std::nullopt;

    const auto edge = [&](size_t i) {
      return i == 0 ? lettering[0].glyph->box.x
                    : lettering[i - 1].origin.x + lettering[i - 1].glyph->box.br().x;
    };
    const PlacedGlyph& last = lettering.back();
    const float start = edge(0), end = last.origin.x + last.glyph->box.br().x;
    const auto column = [&](size_t i) {
      if (i == 0) return print->box.x;
      if (i == pair.size()) return print->box.br().x;
      const double share = (edge(i) - start) / (end - start) + random.normal(0.02);
      return print->box.x + cvRound(print->box.width * share);
    };
    cv::Rect part = print->box;
    part.x = column(piece);
    part.width = column(piece + 1) - part.x;
    if (part.width < 2) return std::nullopt;
    const cv::Rect inked = cv::boundingRect(print->ink(part));
    if (inked.empty()) return std::nullopt;
    return label_print(Print{print->ink, inked + part.tl()}, label, studio);
  };
}

// An italic face, as the labeller asks.
Labeller italic_only(Labeller labeller) {
  return [=](char32_t character, Face& face) {
    return face.italic ? labeller(character, face) : '\0';
  };
}

// Guillemets read as angle brackets and low quotes as high ones, once the line's heights are lost.
char quote_label(char32_t character, Face&) {
  switch (character) {
    case U'«':
      return '<';
    case U'»':
      return '>';
    case U'„':
      return '"';
    default:
      return ',';
  }
}

// What the page reader meets beyond clean single glyphs: neighbours' ascenders and descenders in
// the box, ligatures and touching pairs, italics, guillemets and low quotes.
void widen_page_reader(Course& course) {
  const Labeller folded = folded_into(course.alphabet);
  const std::vector<Lesson> lessons = {
      {8, readings({kPrinted, alphanumerics(), {.intruder = 0.5}}, folded)},
      {6, readings({kText, alphanumerics()}, italic_only(folded))},
      {5, readings({kText, alphanumerics(), {.shear = 0.14}}, folded)},
      {5, cut_pairs(kText, folded)},
      {3, junk(touching_pairs(kText))},
      {3, cut_pairs(kSerif, folded, kSerifPairs)},
      {2, junk(touching_pairs(kSerif, kSerifPairs))},
      {1.5, readings({kText, U"«»„‚", {.min_height = 15}}, quote_label)},
  };
  course.lessons.insert(course.lessons.end(), lessons.begin(), lessons.end());
}

Course page_reader() {
  Course course = generic_reader(slot::kGeneric, 54, 8, 13);
  widen_page_reader(course);
  return course;
}

Course latin_reader() {
  Course course = generic_reader(slot::kLatinGeneric, 44, 16, 12);
  const Repertoire symbols{kText, std::u32string(kLatinSymbols), {.min_height = 15}};
  course.lessons.push_back({5, labelled(eqpx::kSymbolLabel, glyphs(symbols))});
  return course;
}

// Finds text among all that thresholding a photograph brings up, so it looks only once.
Course dark_text_reader() {
  Course course = generic_reader(slot::kDarkText, 18, 1, 22);
  course.averaging = eqpx::kTextSearchSampling.averaging;
  return course;
}

Course latin_detector() {
  const Repertoire print{kPrinted, alphanumerics(), {.skew_degrees = 2.5, .loose_box = 0}};
  Course course = char_course(slot::kLatinDetector, eqpx::kTextSearchSampling, 18);
  course.garbage_label = eqpx::kGarbageLabel;
  course.sure_margin = 0.2;
  course.lessons = {
      {54, labelled(eqpx::kMatchLabel, glyphs(print))},
      {2, labelled(eqpx::kMatchLabel, glyphs({kText, U"$%&#?@<()"}))},
      {30, junk(textures())},
      {11, junk(counters(glyphs(print)))},
      {4, junk(counters(touching(print)))},
      {3, junk(fragments(glyphs({kText, U"AHKMNRTUVWXYZ245aeghkxyz"})))},
      {1, junk(scribbles())},
  };
  return course;
}

// Overrules the main reader, and garbage wipes out all its classes: it must be slow to say so.
Course specialist(int slot, std::u32string own, std::u32string rivals) {
  Course course = char_course(slot, eqpx::kTextSampling, 7);
  course.garbage_label = eqpx::kGarbageLabel;
  course.lessons = {
      {84, readings({kPrinted, own},
                    [alphabet = course.alphabet](char32_t character, Face& face) {
                      return character == 'm' ? 'M' : fold(character, face, alphabet);
                    })},
      {9, junk(glyphs({kText, std::move(rivals)}))},
      {2, junk(touching_pairs(kText))},
  };
  add_junk(course, kText, 7);
  return course;
}

Course diacritic_reader() {
  const Conditions legible{.min_height = 15};
  const Labeller mark_of = [](char32_t character, Face&) {
    const char mark = spell(character).mark;
    return character == 'i' ? '.' : mark ? mark : eqpx::kNoMarkLabel;
  };
  Course course = char_course(slot::kLatinDiacritic, eqpx::kTextSampling, 16);
  course.lessons = {
      {35, readings({kPrinted, alphanumerics()}, mark_of)},
      {4, readings({kText, std::u32string(kPunctuation).append(kLatinSymbols), legible}, mark_of)},
      {20, readings({kText, marked_letters(), legible}, mark_of)},
      // This one has two marks, and the recogniser looks for both.
      {0.4,
       [make = readings({kText, U"į", legible}, mark_of)](Studio& studio) {
         std::optional<Example> example = make(studio);
         if (example) example->partner = '.', example->partner_score = 0.6f;
         return example;
       }},
  };
  for (const MarkedLetters& row : kMarkedLetters) {
    course.lessons.push_back(
        {2.5, readings({kText, std::u32string(row.letters), legible}, mark_of)});
  }
  return course;
}

Course symbol_reader() {
  Course course = char_course(slot::kLatinSymbol, eqpx::kTextSampling, 4);
  const Labeller stand_in = [alphabet = course.alphabet](char32_t character, Face&) {
    return alphabet[kLatinSymbols.find(character)];
  };
  course.lessons = {{90, readings({kText, std::u32string(kLatinSymbols)}, stand_in)},
                    {5, junk(glyphs({kText, U"ADHKMNSTUVWXYZ2457ahkmny"}))}};
  add_junk(course, kText, 5);
  return course;
}

// Knows one face best, and other bold sans faces well enough.
Course bold_sans_reader(int slot, Role face) {
  Course course = char_course(slot, eqpx::kTextSampling, 0);
  course.millions = 2 + course.alphabet.size() / 16.0;
  const std::u32string characters = alphanumerics() + std::u32string(kPunctuation);
  const Labeller folded = folded_into(course.alphabet);
  course.lessons = {{45, readings({face, characters}, folded)},
                    {35, readings({kBoldSans, characters}, folded)},
                    {10, readings({kSans, characters}, folded), /*measured=*/false}};
  add_junk(course, kBoldSans, 10);
  return course;
}

// Has an output for each case, so the letters that differ only in size stay in doubt.
Course unfolded_reader() {
  Course course = char_course(slot::kLatinAngle, eqpx::kTextSampling, 5);
  course.lessons = {{92, readings({kText, {course.alphabet.begin(), course.alphabet.end()}})}};
  add_junk(course, kText, 8);
  return course;
}

// Security codes are small, often italic, and sometimes lean backwards.
Course security_code_reader() {
  const Conditions leaning{.shear = 0.16};
  Course course = char_course(slot::kCardSecurityCode, eqpx::kTextSampling, 5);
  course.garbage_label = eqpx::kGarbageLabel;
  course.sure_margin = 0.5;
  course.lessons = {{60, readings({kSans | kOcrB, std::u32string(kDigits), leaning})},
                    {22, readings({kText, std::u32string(kDigits)}, folded_into(course.alphabet))},
                    {6, junk(glyphs({kText, U"ACEFHKMNPRUVWXYacdefhkmnpruvwxy"}))}};
  add_junk(course, kSans, 12);
  return course;
}

}  // namespace

std::vector<Course> text_courses() {
  std::vector<Course> courses = {
      page_reader(),
      latin_reader(),
      dark_text_reader(),
      latin_detector(),
      specialist(slot::kHmvwSpecialist, U"HHMMVWmmvw", U"NNUYKAXRBnhuy"),
      specialist(slot::kFiveSixSpecialist, U"56", U"SSsG8bB3e$&"),
      specialist(slot::kOdSpecialist, U"OOoo00DDDDÖöÓó", U"QQCGUBae869"),
      diacritic_reader(),
      symbol_reader(),
      unfolded_reader(),
      security_code_reader(),
  };
  for (int i = 0; i < slot::kFirstHelveticaBold - slot::kFirstArialBold; ++i) {
    courses.push_back(bold_sans_reader(slot::kFirstArialBold + i, kArialBold));
    courses.push_back(bold_sans_reader(slot::kFirstHelveticaBold + i, kHelveticaBold));
  }
  return courses;
}

}  // namespace train
