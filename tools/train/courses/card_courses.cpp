// The networks that find and read the embossed digits of payment cards, in gray photographs.
#include <opencv2/imgproc.hpp>

#include "tests/support/drawn_glyphs.h"
#include "tools/train/courses/lessons.h"

namespace train {
namespace {

namespace slot = eqpx::char_slot;

constexpr Conditions kCard{
    .min_height = 18, .max_height = 40, .skew_degrees = 1.2, .stretch = 0.07};

// A look at the middle of three cells of a line. Offsets are in character heights.
struct View {
  unsigned roles;
  std::u32string_view neighbours;
  char32_t middle;  // A space leaves the cell blank.
  double pitch;
  // Where the look is centred, measured from the centre of the middle cell.
  cv::Point2d offset;
  bool upside_down = false;
};

// Sets all three cells in one face, each glyph centred by its box, with the middle cell's centre
// as the origin. A neighbour that the face lacks just stays blank, but a missing middle character
// empties the whole result. Blank cells all round also give an empty result, which look_at tells
// apart by the middle character.
Lettering set_cells(const View& view, Studio& studio) {
  Face& face = studio.fonts.pick(view.roles, studio.random);
  Lettering lettering;
  for (int cell : {0, -1, 1}) {
    const char32_t character = cell == 0 ? view.middle : studio.random.pick(view.neighbours);
    if (const Glyph* glyph = face.glyph(character)) {
      const cv::Point2f centre = (glyph->box.tl() + glyph->box.br()) / 2;
      lettering.push_back({glyph, cv::Point2f(cell * view.pitch, 0) - centre});
    } else if (cell == 0 && character != ' ') {
      return {};
    }
  }
  return lettering;
}

test_support::Relief choose_relief(double height, Random& random) {
  // Some cards have lost their foil, and some are printed flat.
  const double tipping = random.chance(0.2) ? random.around(0, 20) : random.uniform(35, 130);
  // Without shading only the tipping sets a character off from its ground, so flat print needs a
  // strong one: at 40 a card is never flat, at 100 it is one time in five. The test comes before
  // the sign is flipped, so dark tipping can be flat too.
  const bool flat = tipping > 60 && random.chance(0.2);
  return {.bevel = height * random.uniform(0.02, 0.05),
          .light_degrees = random.chance(0.6) ? random.around(90, 60) : random.uniform(0, 360),
          .shading = flat ? 0 : random.uniform(25, 85),
          .tipping = random.chance(0.3) ? -tipping : tipping};
}

// The card's artwork: shades, and sometimes hard-edged shapes.
cv::Mat paint_artwork(cv::Size size, double severity, Random& random) {
  cv::Mat artwork =
      noise_patch(size, 2 + random.below(3), random) * random.uniform(0, 16 * severity);
  if (random.chance(0.5 * severity)) {
    // The threshold turns noise into a mask, which gives the shapes their hard edges; pixels
    // outside it keep their shade.
    cv::add(artwork, random.around(0, 60), artwork, noise_patch(size, 4, random) > 0.3);
  }
  return artwork;
}

// Draws the characters' coverage, shades it as relief, adds uneven light and artwork, then blurs,
// adds noise and sets the exposure before sampling the grid. Until the exposure, the scene holds
// differences from the ground, not grey levels.
eqpx::CharGrid photograph(const Lettering& lettering, const View& view, Studio& studio) {
  Random& random = studio.random;
  const double severity = random.uniform(0, studio.harshness);
  const Pose pose = choose_pose(kCard, 0.12, severity, random);
  const int side = cvRound(pose.height * random.uniform(0.92, 1.25));
  // The margin gives relief and blur real surroundings at the edge of the sampled square. With a
  // side of 30 it is 6, so 42 pixels are drawn and the last line trims them back to 30.
  const int margin = side / 10 + 3;
  const float extent = side + 2 * margin;
  const cv::Point2f corner =
      cv::Point2f(view.offset * pose.height) - cv::Point2f(extent, extent) / 2;
  cv::Mat ink;
  draw_coverage(lettering, pose, {corner, cv::Size2f(extent, extent)}, random)
      .convertTo(ink, CV_8U, 255);
  // The turn comes before the relief, so that the light still falls from the chosen direction on
  // an inverted character.
  if (view.upside_down) cv::rotate(ink, ink, cv::ROTATE_180);

  const test_support::Relief relief = choose_relief(pose.height, random);
  cv::Mat scene = test_support::shade_relief(ink, relief);
  scene = scene.mul(1 + noise_patch(ink.size(), 2, random) * random.uniform(0, 0.35 * severity));
  scene += paint_artwork(ink.size(), severity, random);
  cv::GaussianBlur(scene, scene, {}, 0.3 + pose.height * random.uniform(0, 0.04 * severity));
  // This noise is added after the blur, which would otherwise smooth it away.
  scene += noise_patch(ink.size(), random.below(2), random) * random.uniform(0, 2 + 7 * severity);

  eqpx::Image gray = eqpx::make_image({ink.cols, ink.rows});
  // The ground moves against the tipping by half of it: a tipping of 100 centres the choice on 78,
  // one of -100 on 178. This leaves room within the grey range for both.
  const double ground = random.around(128 - relief.tipping / 2, 60);
  // The coverage is no longer needed, so `ink` takes the finished picture. Values beyond 0 to 255
  // are clipped.
  scene.convertTo(ink, CV_8U, random.uniform(0.5, 1.4), ground);
  for (int y = 0; y < ink.rows; ++y) std::copy_n(ink.ptr(y), ink.cols, gray.row(y));
  return eqpx::sample_char_grid(gray, gray.bounds().widened(-margin, -margin), eqpx::kEmbossedGrid);
}

// A line of embossing, and how far a look at it strays from a cell's centre, in character heights.
struct Embossing {
  unsigned roles;
  std::u32string_view neighbours;
  std::u32string_view middle;
  // These bounds are distances without direction. look_at picks the sign at random, so an upward
  // stray goes down as often as up.
  double least_sideways = 0;
  double most_sideways = 0.13;
  double least_upward = 0;
  double most_upward = 0.09;
  bool upside_down = false;
};

// Gives the middle character as the label, and its nearness to the centre as the score.
std::optional<Example> look_at(const Embossing& line, Studio& studio) {
  // Only the sideways stray lowers the score: 1 at the centre, about 0.88 at 0.06, 0.56 at 0.13
  // and 0.01 at 0.35.
  constexpr double kPeakWidth = 0.17;
  Random& random = studio.random;
  const auto stray = [&](double least, double most) {
    return random.uniform(least, most) * (random.chance(0.5) ? 1 : -1);
  };
  // Braces evaluate from left to right, so the random draws keep a fixed order.
  View view{line.roles, line.neighbours, random.pick(line.middle), random.uniform(0.72, 0.98)};
  view.offset = {stray(line.least_sideways, line.most_sideways),
                 stray(line.least_upward, line.most_upward)};
  view.upside_down = line.upside_down;
  const Lettering lettering = set_cells(view, studio);
  // An empty lettering is a fault only when a character was wanted; around a blank middle it is a
  // valid look at bare card.
  if (lettering.empty() && view.middle != ' ') return std::nullopt;
  return Example{photograph(lettering, view, studio), static_cast<char>(view.middle),
                 static_cast<float>(std::exp(-std::pow(view.offset.x / kPeakWidth, 2)))};
}

// The maker keeps a copy of `line`, but its string views still point at the original characters,
// which must outlive it, as literals do.
ExampleMaker looks(Embossing line, void (*relabel)(Example&)) {
  return [=](Studio& studio) {
    std::optional<Example> example = look_at(line, studio);
    if (example) relabel(*example);
    return example;
  };
}

void as_character(Example& example) { example.score = 1; }
// The nearness stays as the score, while the label no longer tells which digit was seen.
void as_window(Example& example) { example.label = eqpx::kMatchLabel; }
// Only the grid survives; the label and score return to their defaults.
void as_junk(Example& example) { example = {example.grid}; }

// Repeated characters raise their odds of being picked: here 4 of 14 entries are blanks.
constexpr std::u32string_view kNumberCells = U"0123456789    ";
constexpr std::u32string_view kDateCells = U"0123456789012//     ";

Course card_course(int slot, const eqpx::Sampling& sampling, std::vector<Lesson> lessons) {
  Course course = char_course(slot, sampling, 8);
  course.sure_margin = 0.5;
  course.lessons = std::move(lessons);
  return course;
}

}  // namespace

// Each course's lesson shares add up to 100. The window network also learns from looks 0.06 to
// 0.35 off centre, whose scores fall towards 0, but measure_accuracy leaves that lesson out.
std::vector<Course> card_courses() {
  const Embossing number{kEmbossed, kNumberCells, kDigits};
  // Cells are at least 0.72 apart, so a stray of up to 0.36 never brings the look nearer to a
  // neighbour than to the blank.
  const Embossing gap{kEmbossed, kNumberCells, U" ", 0, 0.36};
  // Half the pitch is 0.36 to 0.49, so these looks fall about midway between two cells.
  const Embossing between{kEmbossed, kNumberCells, kDigits, 0.33, 0.45};
  const Embossing off_line{kEmbossed, kNumberCells, kDigits, 0, 0.4, 0.35, 0.9};
  const Embossing inverted{
      .roles = kEmbossed, .neighbours = kNumberCells, .middle = U"347", .upside_down = true};
  Course expiry =
      card_course(slot::kEmbossedExpiry, eqpx::kEmbossedDigitSampling,
                  {{78, looks({kEmbossedSmall, kDateCells, U"0123456789012//"}, as_character)},
                   {8, looks({kEmbossedSmall, kDateCells, U" "}, as_junk)},
                   {5, looks({kEmbossedSmall, kDateCells, kDigits, 0.33, 0.45}, as_junk)},
                   {4, looks({kEmbossedSmall, kDateCells, kDigits, 0, 0.4, 0.35, 0.9}, as_junk)},
                   {5, looks({kOcrB, kCapitals, U"ACEFHKLMNPRTUVWXY"}, as_junk)}});
  // With this label the network can name junk outright, and the examination counts that as a
  // refusal however sure the answer is.
  expiry.garbage_label = eqpx::kGarbageLabel;
  return {
      card_course(slot::kEmbossedWindow, eqpx::kEmbossedWindowSampling,
                  {{25, looks({kEmbossed, kNumberCells, kDigits, 0, 0.06}, as_window)},
                   {35, looks({kEmbossed, kNumberCells, kDigits, 0.06, 0.35}, as_window),
                    /*measured=*/false},
                   {12, looks(between, as_junk)},
                   {18, looks(gap, as_junk)},
                   {10, looks(off_line, as_junk)}}),
      card_course(
          slot::kEmbossedDigits, eqpx::kEmbossedDigitSampling,
          {{76, looks(number, as_character)},
           {8, looks({kEmbossedSmall, kNumberCells, kDigits}, as_character), /*measured=*/false},
           {5, looks(gap, as_junk)},
           {4, looks(between, as_junk)},
           {3, looks(off_line, as_junk)},
           {4, looks(inverted, as_junk)}}),
      expiry,
  };
}

}  // namespace train
