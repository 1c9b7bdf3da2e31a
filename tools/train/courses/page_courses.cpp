// The networks that judge a page by its components: which way up it is, and what is handwritten.
#include <iconv.h>

#include <stdexcept>

#include "tools/train/courses/lessons.h"

namespace train {
namespace {

constexpr Conditions kPage{.min_height = 12, .skew_degrees = 2, .loose_box = 0};
// For the Chinese, Japanese, Korean and Arabic prints, which start at a height of 16 where the
// alphabetic scripts go down to 12.
constexpr Conditions kDensePage{
    .min_height = 16, .max_height = 40, .skew_degrees = 2, .loose_box = 0};

// The national double-byte encodings list their common characters in rows of their own.
std::u32string decode_rows(const char* encoding, int first_row, int last_row) {
  // The byte order is spelled out because the output lands straight in a char32_t, and so that no
  // byte order mark comes before the character. This counts on a little-endian machine.
  const iconv_t decoder = iconv_open("UTF-32LE", encoding);
  if (decoder == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv lacks an encoding");
  std::u32string characters;
  for (int row = first_row; row <= last_row; ++row) {
    // A row has 94 cells, so the 40 rows 0xB0 to 0xD7 of GB2312 make 3760 codes, a few of them
    // unassigned.
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      char bytes[] = {static_cast<char>(row), static_cast<char>(cell)};
      // iconv moves the pointers and counts it is given, so they are set afresh for each code. A
      // code that it cannot convert leaves the character at 0 and is skipped below, which is why
      // the result of the call is not looked at.
      char32_t character = 0;
      char* in = bytes;
      char* out = reinterpret_cast<char*>(&character);
      size_t in_left = sizeof bytes, out_left = sizeof character;
      iconv(decoder, &in, &in_left, &out, &out_left);
      if (character != 0) characters += character;
    }
  }
  iconv_close(decoder);
  return characters;
}

// A run of joined Arabic letters, from the presentation forms: a letter's isolated form is followed
// by its final and, if it joins to the left, its initial and medial forms.
std::optional<Print> print_arabic_run(Studio& studio) {
  // Isolated forms of letters that join on both sides; letters listed more than once come up more
  // often. Those in kEnding join only to the letter before them, so they may stand only at the
  // left end of a run.
  constexpr std::u32string_view kJoining =
      U"\uFE8F\uFE95\uFE99\uFE9D\uFEA1\uFEA5\uFEB1\uFEB5\uFEB9\uFEBD\uFEC1\uFEC9\uFECD\uFED1\uFED5"
      U"\uFED9\uFEDD\uFEDD\uFEDD\uFEE1\uFEE1\uFEE5\uFEE5\uFEE9\uFEF1\uFEF1";
  constexpr std::u32string_view kEnding = U"\uFE8D\uFE8D\uFE93\uFEA9\uFEAB\uFEAD\uFEAD\uFEED\uFEED";
  Random& random = studio.random;
  const int length = 1 + random.below(4);
  // The leftmost letter is the last one read: it takes its final form, one past the isolated,
  // unless it stands alone.
  std::u32string left_to_right(
      1, random.pick(random.chance(0.55) ? kEnding : kJoining) + (length > 1));
  // The letters between are medial, at 3 past the isolated form, and the rightmost, which is read
  // first, is initial, at 2. A run of three thus adds 1, 3 and 2 from left to right. Only kJoining
  // will do here, since the others have no such forms.
  for (int i = 1; i < length; ++i)
    left_to_right += random.pick(kJoining) + (i + 1 < length ? 3 : 2);
  return print_lettering(set_text(studio.fonts.pick(kArabic, random), left_to_right, -0.01),
                         kDensePage, studio);
}

PrintSource either(PrintSource usual, PrintSource other, double other_chance) {
  return
      [=](Studio& studio) { return (studio.random.chance(other_chance) ? other : usual)(studio); };
}

struct Script {
  PrintSource text;
  PrintSource distinctive;  // What no other script has, whichever way up.
  double millions;
};

Script alphabetic_script(std::u32string common, std::u32string distinctive, double millions) {
  const Repertoire letters{kText | kOcrB, std::move(common), kPage};
  return {either(glyphs(letters), touching(letters), 0.1),
          glyphs({kText, std::move(distinctive), kPage}), millions};
}

// In the order of the orientation registry.
std::vector<Script> scripts() {
  const PrintSource chinese_japanese =
      either(glyphs({kChinese, decode_rows("GB2312", 0xB0, 0xD7), kDensePage}),
             glyphs({kChinese, decode_rows("EUC-JP", 0xA4, 0xA5), kDensePage}), 0.3);
  const PrintSource korean = glyphs({kKorean, decode_rows("EUC-KR", 0xB0, 0xC8), kDensePage});
  // The distinctive source made here is replaced below, before anything draws from it.
  Script latin = alphabetic_script(alphanumerics() + U"aeehnrt", U"", 18);
  // Each wrapping thins out what it wraps: the code line digits end up with 0.96 of 0.02, about
  // 1.9% of the prints, and the ordinary text with about 94%.
  latin.text = either(latin.text, glyphs({kCodeLine, std::u32string(kDigits), kPage}), 0.02);
  latin.text =
      either(latin.text, glyphs({kOcrB, std::u32string(kCapitals).append(kDigits), kPage}), 0.04);
  // Nearly every page has some Latin, and all of it is best left to its own network.
  latin.distinctive = either(latin.text, glyphs({kText, U"ı", kPage}), 0.04);
  // direction_course finds a script, its blob name and the special case of Latin by position, so
  // Latin must stay first.
  return {
      latin,
      {chinese_japanese, chinese_japanese, 10},
      {korean, korean, 8},
      alphabetic_script(
          U"абвгдежзиклмнопрстуфхцчшщъыьэюяааееиинтлвкмдпяыьгбчАБВГДЕЖЗИКЛМПРТУЦЧШЭЮЯ",
          U"бвгджзилмптфцчшщъыьэюяБГДЖЛПЦЧШЭЮЯ", 8),
      alphabetic_script(U"αβγδεζηθικλμνξοπρσςτυφχψωααεεητσνπρκμλςΑΒΓΔΕΚΛΜΠΡΣΤΥΨΩ",
                        U"αβγδεζηλμξπσςτφψωΓΔΛΠΣΨΩ", 8),
      {print_arabic_run, print_arabic_run, 8},
  };
}

ExampleMaker directions(PrintSource source) {
  // The component is picked upright and turned afterwards, so the number of quarter turns is also
  // the index of its label.
  return [component = components(std::move(source))](Studio& studio) -> std::optional<Example> {
    const std::optional<Print> print = component(studio);
    if (!print) return std::nullopt;
    const int turns = studio.random.below(4);
    return label_print(turn_print(*print, turns), eqpx::kDirectionAlphabet[turns], studio);
  };
}

// All six networks vote on every page, so each must keep quiet about the others' scripts.
Course direction_course(const std::vector<Script>& scripts, int own) {
  constexpr int kLatin = 0;
  // The names are taken from index 1 on: script 0 has the second name. The slot stays at -1, as
  // this is not a character network.
  Course course{.name = eqpx::kOrientationBlobNames[own + 1],
                .alphabet = eqpx::kDirectionAlphabet,
                .averaging = {eqpx::Averaging::kRotated, 2, true},
                .sure_margin = 0.57,
                .millions = scripts[own].millions};
  // Shares differ in sum. Latin has 80 + 8.5 + 5 × 2.5 = 101, so about 79% of its examples are its
  // own script; another script has 58 + 8.5 + 32 + 4 × 3.5 = 112.5, so about 52% are its own and
  // 28% are Latin junk.
  course.lessons = {{own == kLatin ? 80.0 : 58.0, directions(scripts[own].text)},
                    {5, junk(textures())},
                    // The fillers of a passport's zone would otherwise vote as a turned V.
                    {2.5, junk(any_way_up(glyphs({kOcrB, U"<", kPage})))},
                    {1, junk(any_way_up(scribbles()))}};
  for (int other = 0; other < eqpx::kScriptCount; ++other) {
    if (other == own) continue;
    const double share = other == kLatin ? 32 : own == kLatin ? 2.5 : 3.5;
    // Junk comes from the distinctive letters, not the whole text: a Cyrillic о looks like a Latin
    // o, and calling it junk would contradict the Latin network's own lessons.
    course.lessons.push_back({share, junk(any_way_up(components(scripts[other].distinctive)))});
  }
  return course;
}

// Long components are judged by square windows along them.
PrintSource windows(PrintSource source) {
  return [component = components(std::move(source))](Studio& studio) {
    std::optional<Print> print = component(studio);
    if (print && print->box.width > print->box.height) {
      // A component 90 wide and 30 high gets a window 30 wide, starting 0 to 60 from its left
      // edge; the + 1 lets it reach the right edge. The shift must come before the width is
      // overwritten. Components no wider than they are high stay whole.
      print->box.x += studio.random.below(print->box.width - print->box.height + 1);
      print->box.width = print->box.height;
    }
    return print;
  };
}

Course print_kind_course() {
  constexpr Conditions kPen{.min_height = 16,
                            .max_height = 56,
                            .skew_degrees = 6,
                            .shear = 0.2,
                            .stretch = 0.18,
                            .wobble = 0.035,
                            .loose_box = 0};
  // Hand and machine share the same characters, so that the network has to go by how they are
  // drawn and not by which they are.
  const Repertoire hand{kHand, alphanumerics(), kPen};
  const Repertoire machine{kText | kOcrB, alphanumerics(), kPage};
  const char by_hand = eqpx::kPrintKindAlphabet[0];
  const char by_machine = eqpx::kPrintKindAlphabet[1];
  // There is no junk here, as each lesson carries one of the two labels. By shares, handwriting
  // has 47 of 104, scribbles included, though the direction networks are taught those as junk.
  return {.name = eqpx::kPrintKindBlobNames[eqpx::kPrintKindSlot],
          .alphabet = eqpx::kPrintKindAlphabet,
          .averaging = {eqpx::Averaging::kShifted, 4},
          .sure_margin = 0.5,
          .millions = 12,
          .lessons = {
              {24, labelled(by_hand, components(glyphs(hand)))},
              {6, labelled(by_hand, components(touching(hand)))},
              {10, labelled(by_hand, windows(touching(hand, 3)))},
              {7, labelled(by_hand, scribbles())},
              {38, labelled(by_machine, components(glyphs(machine)))},
              {7, labelled(by_machine, components(touching(machine)))},
              {6, labelled(by_machine, windows(touching(machine, 3)))},
              {3, labelled(by_machine,
                           glyphs({kOcrB, std::u32string(kCapitals).append(kDigits) + U"<<<<<<<<",
                                   kPage}))},
              {1, labelled(by_machine, components(glyphs({kText, U"#$%&()*+<>?@", kPage})))},
              {2, labelled(by_machine, glyphs({kCodeLine, std::u32string(kDigits), kPage}))},
          }};
}

}  // namespace

std::vector<Course> page_courses() {
  // Built once for all the direction courses, since each needs the other scripts for its junk and
  // building them decodes whole character sets.
  const std::vector<Script> all_scripts = scripts();
  std::vector<Course> courses = {print_kind_course()};
  for (int script = 0; script < eqpx::kScriptCount; ++script) {
    courses.push_back(direction_course(all_scripts, script));
  }
  return courses;
}

}  // namespace train
