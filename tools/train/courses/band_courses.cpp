// The readers of cheque code lines and machine-readable zones, and the detectors that find them.
#include "tools/train/courses/lessons.h"

namespace train {
namespace {

namespace slot = eqpx::char_slot;

// The readers see deskewed bands, cut into cells that may miss the ink a little.
constexpr Conditions kCodeLineBand{.skew_degrees = 2,
                                   .shear = 0.04,
                                   .stretch = 0.1,
                                   .wobble = 0.016,
                                   .loose_box = 0.2,
                                   .intruder = 0.08};
constexpr Conditions kMrzBand{.min_height = 10,
                              .skew_degrees = 2,
                              .shear = 0.035,
                              .stretch = 0.07,
                              .loose_box = 0.2,
                              .intruder = 0.06,
                              .dilation = 0.15};
// The detectors see single components of a photograph as it was taken.
constexpr Conditions kRawPage{.min_height = 10, .skew_degrees = 5.5, .shear = 0.04, .loose_box = 0};

constexpr double kDetectorMargin = 0.2;
constexpr double kReaderMargin = 0.9;

const std::u32string kMrzCharacters = std::u32string(kCapitals).append(kDigits);

// Check digits and field rules repair these confusions from the runner-up.
ExampleMaker with_mrz_partners(ExampleMaker make) {
  return [=](Studio& studio) {
    constexpr std::string_view kPairs = "O0B8Z2S5I1G6";
    std::optional<Example> example = make(studio);
    if (const size_t at = example ? kPairs.find(example->label) : kPairs.npos; at != kPairs.npos) {
      example->partner = kPairs[at ^ 1];
      example->partner_score = 0.015f;
    }
    return example;
  };
}

Course code_line_reader() {
  const auto code_line = [](std::u32string characters) {
    return Repertoire{kCodeLine, std::move(characters), kCodeLineBand};
  };
  Course course = char_course(slot::kMicr, eqpx::kBandSampling, 12);
  course.sure_margin = kReaderMargin;
  course.lessons = {
      {72, readings(code_line(U"0123456789CP-/"))},
      // The rest look the same upside down.
      {10, junk(upside_down(glyphs(code_line(U"1346789CP"))))},
      {2, junk(turned(glyphs(code_line(U"123456789")), {1, 3}))},
      {3, junk(touching(code_line(U"0123456789CP")))},
      {2, junk(fragments(glyphs(code_line(U"045689C"))))},
      {4, junk(glyphs({kText, U"ACEFHKMNRTUVWXYacdefhkmnprtuvwxy$#&*.:"}))},
      {2, junk(glyphs({kHand, U"ACEFHKMNRTUVWXYacdefhkmnprtuvwxy"}))},
      {3, junk(textures())},
      // Past the end of its white strip the line's end extension meets a patterned ground.
      {3, junk(grounds())},
      {2, junk(scribbles())},
  };
  return course;
}

Course mrz_reader() {
  const auto ocr_b = [](std::u32string characters) {
    return Repertoire{kOcrB, std::move(characters), kMrzBand};
  };
  // Some documents are printed in whatever face came close; its round characters prove nothing.
  const Repertoire substitutes{kMono | kSans, U"ABCDEFGHJKLMNPQRSTUVWXYZ123456789<<", kMrzBand};
  const Labeller if_upright = [](char32_t c, Face& face) { return face.italic ? '\0' : char(c); };
  const auto photographed_ocr_b = [](std::u32string characters) {
    return BandPhotoRepertoire{kOcrB, std::move(characters), kMrzCharacters + U"<<<<<<<<"};
  };
  Course course = char_course(slot::kMrz, eqpx::kBandSampling, 32);
  course.sure_margin = kReaderMargin;
  course.lessons = {
      {66, with_mrz_partners(readings(ocr_b(kMrzCharacters + U"01234567890O<<<<")))},
      {30, with_mrz_partners(
               photographed_readings(photographed_ocr_b(kMrzCharacters + U"01234567890ODNL<<<<")))},
      {3, junk(upside_down(photographed(photographed_ocr_b(U"ABCDEFGJKLPQRTUVY123457<<<"))))},
      {10, with_mrz_partners(readings(substitutes, if_upright)), /*measured=*/false},
      {0.6, with_mrz_partners(readings({kMono, U"0OI", kMrzBand}, if_upright)), /*measured=*/false},
      // The rest look like a character upside down.
      {11, junk(upside_down(glyphs(ocr_b(U"ABCDEFGJKLPQRTUVY123457<<<<<"))))},
      {1, junk(turned(glyphs(ocr_b(U"ABEFGJKPRTY23457<<")), {1, 3}))},
      {3, junk(touching(ocr_b(kMrzCharacters + U"<<<<")))},
      {1, junk(fragments(glyphs(ocr_b(U"AHKMNVWXY4"))))},
      {2, junk(glyphs({kText, U"adefhmnrt.-"}))},
      {3, junk(textures())},
  };
  return course;
}

// A detector is taught its font in all four turns, against everything else on a page.
Course detector(int slot, double millions, std::vector<Lesson> own_lessons) {
  const Repertoire print{kText, alphanumerics(), kRawPage};
  Course course = char_course(slot, eqpx::kFontDetectorSampling, millions);
  course.garbage_label = eqpx::kGarbageLabel;
  course.sure_margin = kDetectorMargin;
  course.lessons = {
      {24, junk(any_way_up(components(glyphs(print))))},
      {3, junk(any_way_up(components(touching(print))))},
      {3, junk(any_way_up(components(glyphs({kHand, alphanumerics(), kRawPage}))))},
      {2, junk(any_way_up(counters(glyphs(print))))},
      {9, junk(textures())},
      {1, junk(any_way_up(scribbles()))},
  };
  course.lessons.insert(course.lessons.end(), own_lessons.begin(), own_lessons.end());
  return course;
}

// A detector meets each component by itself.
BandPhotoRepertoire alone(unsigned roles, std::u32string characters) {
  return {roles, std::move(characters), U"", {.neighbours = false}};
}

PrintSource on_raw_page(unsigned roles, std::u32string characters) {
  return any_way_up(glyphs({roles, std::move(characters), kRawPage}));
}

}  // namespace

std::vector<Course> band_courses() {
  constexpr char kMatch = eqpx::kMatchLabel;
  Conditions raw_code_line = kRawPage;
  raw_code_line.stretch = kCodeLineBand.stretch;
  return {
      code_line_reader(),
      mrz_reader(),
      detector(
          slot::kMicrDetector, 10,
          {{45, labelled(kMatch, any_way_up(glyphs({kCodeLine, U"0123456789", raw_code_line})))},
           {8, junk(on_raw_page(kText | kOcrB, std::u32string(kDigits)))}}),
      detector(slot::kChevronDetector, 6,
               {{24, labelled(kMatch, on_raw_page(kOcrB, U"<"))},
                {8, labelled(kMatch, any_way_up(photographed(alone(kOcrB, U"<"))))},
                {4, junk(any_way_up(photographed(alone(kOcrB, kMrzCharacters + U"VVLL7KYAC"))))},
                {6, labelled(kMatch, on_raw_page(kMono, U"<")), /*measured=*/false},
                {14, junk(on_raw_page(kOcrB, kMrzCharacters + U"VVVLL77KYAC"))}}),
      detector(
          slot::kOcrbDetector, 34,
          {{36, labelled(kMatch, on_raw_page(kOcrB, kMrzCharacters + U"<<<<"))},
           {12, labelled(kMatch, any_way_up(photographed(alone(kOcrB, kMrzCharacters + U"<<"))))},
           {1, labelled(kMatch, on_raw_page(kMono, U"<")), /*measured=*/false},
           {10, junk(on_raw_page(kSans | kMono, kMrzCharacters)), /*measured=*/false}}),
  };
}

}  // namespace train
