/*
 * Turns a colour image of a payment card into at most two text lines, the card number and the
 * expiry date. A zone is cropped into a CardZone and taken through gray, contrast, 1-bit and mask
 * images to the slant and rows of its text band. For the number, a network scores the columns, a
 * grid of digit positions is fitted to those scores, and the digits are read on that grid and then
 * corrected. The number has to come first: its slant, grid and first digit decide where the expiry
 * box lies and which date patterns are allowed.
 */
#include "engine/zones/payment_card/payment_card.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/card_number.h"
#include "engine/core/color_levels.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/records/network_slots.h"
#include "engine/records/settings/text_settings.h"
#include "engine/text/graphic_lines/find_graphic_lines.h"
#include "engine/text/network/alphabets.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/sampling_modes.h"
#include "engine/zones/common/band_skew.h"
#include "engine/zones/common/ink_emphasis.h"
#include "engine/zones/common/zone_binarize.h"
#include "engine/zones/common/zone_inputs.h"
#include "engine/zones/payment_card/card_checks.h"
#include "engine/zones/payment_card/card_zone.h"

namespace eqpx {
namespace {

// Tangent of kAngleLimit, which is in degrees. The two have to change together, because
// find_zone_band sizes its margin from this one and its search range from the other.
constexpr double kTan3Degrees = 0.0524078;
constexpr double kAngleLimit = 3;
constexpr double kAngleStep = 0.05;
constexpr double kPitchStep = 0.1;
constexpr double kBoxShare = 0.85;  // Of the pitch, the width of a digit's box.
constexpr int kFixedEdgeMethods = 10;
// A margin above this makes read_cell stop trying further shifts.
constexpr double kSureReading = 0.5;
constexpr int kContrastRadius = 2;

// The order is an index: the rows of expiry_table, its kinds array, kExpiryOffset and
// kExpiryHeight follow it, so a new kind needs an entry at the same place in each.
enum CardKind { kAmex465, kDiscover4444, kVisa4444, kMc4444, kVisa4333, kMc4333 };

struct Layout {
  std::string_view pattern;
  int kind;  // The first kind it may be.
};

// One character stands for one pitch, '#' for a digit and a space for a gap, so the patterns span
// 17, 19 and 16 positions. The index is also used as a plain number: by the allowed array and the
// 4-3-3-3 discount in fit_number_layout, by card_kind and by correct_number.
constexpr Layout kLayouts[] = {{"#### ###### #####", kAmex465},
                               {"#### #### #### ####", kVisa4444},
                               {"#### ### ### ###", kVisa4333}};

// Both are multiples of the number's line height, by CardKind: the distance from the number's band
// down to the expiry box, then the height of that box. On a level card with line height 40,
// kVisa4444 puts the box from 0.15 * 40 = 6 to 2.05 * 40 = 82 rows below the band's bottom.
constexpr double kExpiryOffset[] = {0.5, 0.75, 0.15, 0.15, 0.75, 0.75};
constexpr double kExpiryHeight[] = {1.5, 1.5, 1.9, 2.1, 1.5, 1.5};

// Which expiry patterns (14, 8, 11, 5 and a second 5) each card kind may carry.
using ExpiryTable = std::array<std::array<bool, 5>, 6>;

// Starts from what each kind may carry and then only clears entries, so a pattern stays allowed
// when its kind and its own setting are both on. A disallowed kind ends with an empty row.
ExpiryTable expiry_table(const payment_card_settings_type& card) {
  ExpiryTable table = {{{0, 0, 0, 1, 0},
                        {0, 0, 0, 1, 0},
                        {1, 1, 1, 1, 1},
                        {1, 1, 1, 1, 1},
                        {0, 0, 0, 1, 1},
                        {0, 0, 0, 1, 1}}};
  const bool kinds[] = {card.allow_amex_465, card.allow_discover_4444, card.allow_visa_4444,
                        card.allow_mc_4444,  card.allow_visa_4333,     card.allow_mc_4333};
  for (int k = 0; k < 6; ++k) {
    if (!kinds[k]) table[k].fill(false);
  }
  for (auto& row : table) {
    if (!card.allow_exp_pattern_14) row[0] = false;
    if (!card.allow_exp_pattern_8) row[1] = false;
    if (!card.allow_exp_pattern_11) row[2] = false;
    // One setting governs both 5 columns.
    if (!card.allow_exp_pattern_5) row[3] = row[4] = false;
  }
  return table;
}

// Picks the mode from the zone's median channel differences. With rg 40, rb 30 and gb 10, half the
// larger is 20, which covers gb, so the mode is 3; with gb 25 it would fall back to 0. For
// integers, below -20 is the same as -21 or less, so the thresholds mirror each other.
int emphasis_mode(const zone_settings_type& zone) {
  const int rg = zone.delta_rg.median, rb = zone.delta_rb.median, gb = zone.delta_gb.median;
  if (rb >= 21 && rg >= 21) return std::max(rg, rb) / 2 >= std::abs(gb) ? 3 : 0;
  if (rb < -20 && gb < -20 && std::max(-rb, -gb) / 2 >= std::abs(rg)) return 1;
  return 0;
}

// 255 less the largest difference between a pixel and its 5 x 5 neighbours.
Image contrast_image(ImageView gray) {
  // The result needs its own image, since later pixels still compare against unchanged neighbours.
  // Flat areas come out white and edges dark, whether a stroke is lighter or darker than its
  // ground.
  Image result = make_image(gray.format());
  const int width = gray.width(), height = gray.height();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int centre = gray.row(y)[x];
      int largest = 0;
      for (int dy = -kContrastRadius; dy <= kContrastRadius; ++dy) {
        const int row = y + dy;
        if (row < 0 || row >= height) continue;
        const uint8_t* pixels = gray.row(row);
        // The window is cut off at the image's borders, so pixels there are compared with fewer
        // neighbours.
        for (int x2 = std::max(x - kContrastRadius, 0);
             x2 <= std::min(x + kContrastRadius, width - 1); ++x2) {
          largest = std::max(largest, std::abs(centre - pixels[x2]));
        }
      }
      result.row(y)[x] = static_cast<uint8_t>(255 - largest);
    }
  }
  return result;
}

// The minimum line length follows the text size: a line height of 30 gives 40. Multiplying before
// dividing keeps the integer result from losing the third.
find_lines_settings_type card_line_settings(int line_height) {
  return {.enable = true,
          .remove_lines = true,
          .slider_pos = 45,
          .direction = 3,
          .min_seg_length = 24,
          .min_seg_length2 = 24,
          .min_line_length = line_height * 4 / 3,
          .max_line_thickness = 24,
          .max_fat_stretch = 60,
          .max_broken_line_thickness = 3,
          .fringe_thickness = 2,
          .stitch_lines = true,
          .max_components = 250000,
          .thicken_rad = 1,
          .aspect_thr = 1,
          .min_good_percent = 60};
}

// Bundles what the steps share during one extraction. It holds references to the caller's store
// and settings, so it must not outlive that call.
struct CardRun {
  const SettingsStore& store;
  const zone_extract_settings_type& settings;
  ImageView image;
  int dpi;
};

// The zone's gray by its ink emphasis, and its contrast image: of the gray blurred twice for the
// number's embossing, else of the gray as it is.
Status make_zone_contrast(const CardRun& run, const zone_settings_type& settings, bool is_number,
                          CardZone& zone) {
  Image colour;
  EQPX_TRY(image_create_from_rect(run.image, zone.box, colour));
  ChannelGains gains;
  // The zone's normalisation limit is never set by a key: the colours stay as they are.
  EQPX_TRY(normalize_color_channels(colour, {}, {15, 240, 5, 0.0}, gains));
  const ink_emphasis_type ink{.mode = emphasis_mode(settings),
                              .weight_r = 2,
                              .weight_g = 7,
                              .weight_b = 1,
                              .percent = settings.penalty_coe};
  EQPX_TRY(convert_to_gray_with_ink_emphasis(nullptr, &zone.gray, colour, ink));
  // Blurring works on a copy because zone.gray has to stay sharp: column_scores and read_cell hand
  // it to the network.
  Image smoothed = image_create_copy(zone.gray);
  if (is_number) {
    Image other = make_image(smoothed.format());
    // Each pass blurs into the other image and back, so the result ends up in smoothed without a
    // further copy.
    for (int pass = 0; pass < 2; ++pass) {
      EQPX_TRY(blur_3x3_binomial(smoothed, other));
      EQPX_TRY(blur_3x3_binomial(other, smoothed));
    }
  }
  zone.contrast = contrast_image(smoothed);
  // The gains are a required output of the call; nothing here reads them.
  return normalize_color_channels(zone.contrast, {}, {0, 255, 5, 999.9}, gains);
}

// The zone's 1-bit image, and its mask of ruled lines and, for the expiry zone, region classes.
Status make_zone_bitonal_and_mask(const CardRun& run, const zone_settings_type& settings,
                                  bool is_number, CardZone& zone) {
  text_line_type unused;
  EQPX_TRY(binarize_and_recognize_zone({&run.store, run.store.current_results_bag(),
                                        settings.binarization_method + kFixedEdgeMethods, false},
                                       unused, zone.bitonal, zone.contrast));
  // A binarizer that leaves no image is treated as having found no ink, so the line finder and the
  // band search still get an image of the right size.
  if (zone.bitonal.empty()) zone.bitonal = make_image(zone.contrast.format().as_bitonal(), kWhite);
  // Has to be taken before the line search, which writes its result back into zone.bitonal with
  // line removal on; the region classes are marked from the image that still has its lines.
  const Image before_lines = image_create_copy(zone.bitonal);
  zone.mask = make_image(zone.contrast.format(), kWhite);
  graphic_line_list_type lines;
  EQPX_TRY(find_graphic_lines(zone.bitonal, card_line_settings(zone.line_height), lines,
                              {zone.bitonal, zone.mask, kLineMask}));
  // Region classes go into the same mask as the lines. They are made for the expiry zone alone,
  // which is also the one whose band search and column profile use the flagged variants.
  if (!is_number) EQPX_TRY(mark_region_classes(zone.line_height, zone.mask, before_lines));
  return Status::kOk;
}

// The skew and rows of the zone's text band: any angle within the limit for the number, near
// `base_angle` for the expiry date.
void find_zone_band(bool is_number, double base_angle, CardZone& zone) {
  // The margin is how far text at the steepest slant drifts across the box, plus 10 rows. A box
  // 600 wide and 80 high drifts 31 rows, so the margin is 41 and the search length 2 * 31 + 80 +
  // 20 = 162, the box height plus a margin on both sides.
  zone.margin = static_cast<int>(zone.box.width() * kTan3Degrees) + 10;
  zone.search_length = 2 * (zone.margin - 10) + zone.box.height() + 20;
  // For the expiry date the range is one step either side of the number's slant: a base of 1.2
  // degrees searches from 1.15 to 1.25. The number ignores base_angle.
  BandSearch search{
      .expected_height = zone.line_height,
      .distance = 25,
      .start = zone.margin,
      .length = zone.search_length,
      .angle_from = is_number ? -kAngleLimit : std::max(-kAngleLimit, base_angle - kAngleStep),
      .angle_to = is_number ? kAngleLimit : std::min(kAngleLimit, base_angle + kAngleStep),
      .angle_step = kAngleStep};
  const BandFound band =
      is_number ? search_band_skew(search, zone.contrast, zone.bitonal, zone.mask)
                : search_band_skew_flagged(search, zone.contrast, zone.bitonal, zone.mask);
  zone.angle = band.angle;
  // The search counts rows from one margin above the box. After the subtraction they are box rows
  // at column 0, and later steps add slope times column to them; on a slanted card they may lie
  // outside the box.
  zone.top = band.top - zone.margin;
  zone.bottom = band.bottom - zone.margin;
  zone.profile =
      skewed_band_column_profile(zone.top, zone.bottom + 1, zone.angle * kPi / 180, zone.contrast,
                                 zone.mask, is_number ? MaskUse::kPlain : MaskUse::kFlagged);
  // The wider band leaves a tenth of the line height free above and below the digits, 4 rows at
  // height 40, while top and bottom keep the rows as found.
  zone.band_top = zone.top - zone.line_height / 10;
  zone.band_bottom = zone.bottom + zone.line_height / 10;
}

// Everything up to the line's band: gray, contrast, 1-bit and mask images, slant and rows.
Status prepare_zone(const CardRun& run, const zone_settings_type& settings, bool is_number,
                    double base_angle, CardZone& zone) {
  // The order matters: the binarizer works on the contrast image, and the band search needs the
  // contrast, 1-bit and mask images together.
  EQPX_TRY(make_zone_contrast(run, settings, is_number, zone));
  EQPX_TRY(make_zone_bitonal_and_mask(run, settings, is_number, zone));
  find_zone_band(is_number, base_angle, zone);
  return Status::kOk;
}

// The network's confidence that a digit is centred at each column, smoothed.
Vector<int> column_scores(const CardZone& zone) {
  // Moves a square window, as wide as the band is high, along the slanted band and keeps the
  // network's margin in thousandths, so 0.87 becomes 870.
  const double t = slope_of(zone.angle);
  const int height = zone.band_bottom - zone.band_top + 1, k = height / 2;
  Vector<int> scores(zone.box.width(), 0);
  // Columns too near either end for a whole window keep the score 0. In a box narrower than the
  // window, that is the whole profile.
  for (int x = k + 1; x <= zone.box.width() - k - 2; ++x) {
    const int top = static_cast<int>(zone.band_top + t * x);
    const int bottom = static_cast<int>(zone.band_bottom + t * x);
    const int side = bottom - top + 1, d = side / 2;
    const Rect window{x - d, top, x - d + side - 1, bottom};
    const CharReading reading = classify_char_with_net(char_slot::kEmbossedWindow, zone.gray,
                                                       window, kEmbossedWindowSampling);
    scores[x] = static_cast<int>(1000 * reading.margin);
  }
  // The smoothing grows with the digits: a band 44 rows high uses 44 / 8 = 5, and a very low one
  // at least 1.
  return smooth_int_profile(scores, std::max(height / 8, 1));
}

// A layout of -1 means nothing was fitted; otherwise it indexes kLayouts. The start is the left
// edge of the first digit's box, not its centre.
struct NumberFit {
  int layout = -1;
  double pitch = 0;
  int start = 0;  // Left column of the line.
  int end = 0;
};

// Slides the digit layouts over the score profile at every pitch.
NumberFit fit_number_layout(const CardRun& run, std::span<const int> scores) {
  // Tries each allowed layout at each pitch and start column. A fit earns the scores around its
  // digit positions and loses those around its gaps and one pitch beyond either end. The loss at
  // the ends keeps a short pattern from settling inside a longer row of digits. At 200 dpi the
  // pitch runs from 25 to 33 pixels and the window is 2 columns either side of a centre.
  const payment_card_settings_type& card = run.settings.card;
  // In the order of kLayouts. A layout shared by several kinds is tried if one of them is allowed.
  const bool allowed[] = {card.allow_amex_465,
                          card.allow_visa_4444 || card.allow_mc_4444 || card.allow_discover_4444,
                          card.allow_visa_4333 || card.allow_mc_4333};
  const int width = count_of(scores);
  const int half_digit = static_cast<int>(29.0 * run.dpi / 2000);  // Columns, 29/2000 inch.
  const auto window = [&](int centre) {
    int64_t sum = 0;
    for (int column = centre - half_digit; column <= centre + half_digit; ++column) {
      // Columns outside the profile add nothing, so a line that reaches the box's edge is not
      // penalised for what lies beyond it.
      if (column >= 0 && column < width) sum += scores[column];
    }
    return sum;
  };
  NumberFit best;
  // Far below zero, so that a fit with a score of zero or less can still be taken.
  double running = -999999;
  const double smallest = 25.0 * run.dpi / 200, largest = 33.0 * run.dpi / 200;
  // Each pitch is computed from the step number, so rounding errors do not add up, and the small
  // tolerance keeps the largest pitch in the search.
  for (int step = 0; smallest + step * kPitchStep <= largest + 1e-9; ++step) {
    const double pitch = smallest + step * kPitchStep;
    const auto at = [&](int start, int position) {
      return window(start + static_cast<int>(position * pitch + 0.5));
    };
    for (int layout = 0; layout < 3; ++layout) {
      if (!allowed[layout]) continue;
      const std::string_view pattern = kLayouts[layout].pattern;
      const int last = count_of(pattern) - 1;
      // The last start at which the window of the final digit still lies inside the profile.
      const int last_start = width - static_cast<int>(last * pitch + 0.5) - half_digit - 1;
      for (int start = half_digit; start <= last_start; ++start) {
        int64_t score = 0;
        for (int position = 0; position <= last; ++position) {
          const int64_t inked = at(start, position);
          score += pattern[position] == '#' ? inked : -inked;
        }
        score -= window(start + static_cast<int>(-pitch + 0.5));
        score -= at(start, last + 1);
        // Ties keep the earlier fit, that is the smaller pitch, then the earlier layout, then the
        // start further left. After a 4-3-3-3 fit of 1000 the mark is 800, so a later fit of 810
        // replaces it.
        if (score > running) {
          // The search worked with digit centres; 0.425 is half of kBoxShare and turns them into
          // box edges. With pitch 30 and a centre at 20, the line starts at 20 - 12 = 8.
          best = {
              layout, pitch, std::max(0, start - static_cast<int>(0.425 * pitch)),
              std::min(width - 1, start + static_cast<int>(last * pitch + 0.425 * pitch + 0.5))};
          // Later fits need only beat four fifths of a 4-3-3-3 fit.
          running =
              layout == 2 ? static_cast<double>(score * 80 / 100) : static_cast<double>(score);
        }
      }
    }
  }
  return best;
}

// Everything here runs parallel to the layout's pattern, one entry per position with gaps
// included, so an index means the same place in all the members.
struct NumberReading {
  String best, second, third;
  Vector<double> conf;
  Vector<Rect> boxes;
  Vector<Scores> scores;
};

// Sets left and right only, in zone pixels. With start 8 and pitch 30, position 2 spans 8 + 60 =
// 68 to 8 + 86 = 94. Multiplying by the position keeps rounding from building up along the line.
Vector<Rect> position_columns(const NumberFit& fit, int count) {
  Vector<Rect> columns(count);
  for (int i = 0; i < count; ++i) {
    columns[i].left = fit.start + static_cast<int>(i * fit.pitch + 0.5);
    columns[i].right = fit.start + static_cast<int>(i * fit.pitch + kBoxShare * fit.pitch + 0.5);
  }
  return columns;
}

// Needs a fit with a valid layout, since that indexes kLayouts. Gaps stay blanks with confidence
// 1; without recognition the text is blank throughout, the confidences are 0 and the boxes come
// from the grid alone.
NumberReading read_number(const CardZone& zone, const NumberFit& fit, bool recognise) {
  const std::string_view pattern = kLayouts[fit.layout].pattern;
  const int count = count_of(pattern);
  NumberReading reading;
  reading.best.assign(count, ' '), reading.second.assign(count, ' '),
      reading.third.assign(count, ' ');
  reading.conf.assign(count, recognise ? 1.0 : 0.0);
  reading.boxes = position_columns(fit, count);
  reading.scores.resize(count);
  const double t = slope_of(zone.angle);
  for (int i = 0; i < count; ++i) {
    Rect& box = reading.boxes[i];
    box = cell_box(zone.band_top, zone.band_bottom, box.left, box.right, t);
    if (pattern[i] != '#' || !recognise) continue;
    const CellReading cell = read_cell(char_slot::kEmbossedDigits, zone.gray, box);
    reading.best[i] = cell.best, reading.second[i] = cell.second, reading.third[i] = cell.third;
    reading.conf[i] = cell.conf;
    reading.scores[i] = cell.scores;
    // Takes over the sideways shift at which the digit read best.
    box = cell.box;
  }
  // A second pass, because a gap's box is stretched between its neighbours and those may have been
  // shifted above. No pattern has two gaps in a row, so both neighbours are digits.
  for (int i = 0; i < count; ++i) {
    if (pattern[i] == '#' || i == 0 || i + 1 >= count) continue;
    const Rect before = reading.boxes[i - 1], after = reading.boxes[i + 1];
    reading.boxes[i] = {before.right + 1, (before.top + after.top) / 2, after.left - 1,
                        (before.bottom + after.bottom) / 2};
  }
  return reading;
}

// Layout 0 settles the kind by itself; the others depend on the first digit. Without recognition
// that digit is a blank, which leads to kVisa4444 or kVisa4333.
int card_kind(const payment_card_settings_type& card, int layout, char first) {
  if (layout == 0) return kAmex465;
  if (layout == 1) {
    if (first == '6') return card.allow_discover_4444 ? kDiscover4444 : kVisa4444;
    if (first == '5' && card.allow_mc_4444) return kMc4444;
    return kVisa4444;
  }
  if (card.allow_visa_4333 && first == '5') return card.allow_mc_4333 ? kMc4333 : kVisa4333;
  return kVisa4333;
}

// Below the number, by the card's kind; empty when it lies outside the card.
Rect expiry_box(const CardRun& run, const CardZone& number, const Vector<Rect>& columns,
                double pitch, int kind) {
  // Column edges are in zone pixels, so the zone's corner is added to reach card pixels. The
  // numbers passed to l and r are pattern positions with gaps counted: in the 4-4-4-4 layout, 10
  // is the first digit of the third group, 14 the gap after it and 15 the first digit of the last
  // group.
  const int x0 = number.box.left, y0 = number.box.top;
  const auto l = [&](int i) { return columns[i].left; };
  const auto r = [&](int i) { return columns[i].right; };
  Rect box;
  switch (kind) {
    case kAmex465:
      box.left = std::max(0, x0 + static_cast<int>(l(0) - 2 * pitch)), box.right = x0 + r(3);
      break;
    case kDiscover4444:
      box.left = x0 + static_cast<int>(l(10) - 0.3 * pitch);
      box.right = x0 + static_cast<int>(r(15) + 0.3 * pitch);
      break;
    case kVisa4444:
    case kMc4444:
      box.left = x0 + l(1), box.right = x0 + (r(14) + r(15)) / 2;
      break;
    default:
      box.left = x0 + l(4), box.right = x0 + r(11);
  }
  const double t = slope_of(number.angle), h0 = number.line_height;
  const double f = kExpiryOffset[kind], g = kExpiryHeight[kind];
  const auto row_at = [&](double factor, int x) {
    return static_cast<int>(h0 * factor + y0 + t * x + number.bottom);
  };
  // Taking the higher of the two ends for the top and the lower for the bottom makes the upright
  // box enclose the slanted strip.
  box.top = std::min(row_at(f, box.left), row_at(f, box.right));
  box.bottom =
      std::min(std::max(row_at(f + g, box.left), row_at(f + g, box.right)), run.image.height() - 1);
  box.right = std::min(box.right, run.image.width() - 1);
  return box.clipped_to(run.image.bounds());
}

// Needs a zone with at least one line, whose settings it copies. Text, corners and words are left
// to set_text.
void fill_record(const zone_settings_type& zone, const CardZone& card_zone, text_line_type& line) {
  const zone_line_settings_type& first = zone.lines.front();
  line.label =
      first.labels.empty() ? String() : first.labels.front().substr(0, kMaxZoneLabelLength);
  line.field_type = first.field_type;
  line.field_template = first.field_template;
  line.net_index = first.net_index;
  line.measure_blanks = zone.intermittent;
  line.fixed_pitch = zone.fixed_pitch;
  line.stroke_width = card_zone.box.height() / 5;
  line.char_height = 0;
  line.expected_char_height = card_zone.line_height;
  line.kind = LineKind::kMachinePrint;
  line.direction = LineDirection::kHorizontal;
}

// Text, confidences and boxes (zone pixels) into the record, with its corners and words.
void set_text(const CardZone& zone, std::string_view text, std::span<const double> conf,
              std::span<const Rect> boxes, text_line_type& line) {
  // The three inputs must be equally long, as they are read by one index.
  line.clear_text();
  // Starts inside out, so the first box replaces all four sides.
  Rect all{99999, 99999, -1, -1};
  for (size_t i = 0; i < text.size(); ++i) {
    const Rect box = boxes[i].moved(zone.box.left, zone.box.top);
    line.append_char(text[i], conf[i], kNoMark, 0, corners_of(box));
    all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
           std::max(all.bottom, box.bottom)};
  }
  line.corners = {{99999, 99999}, {-1, 99999}, {99999, -1}, {-1, -1}};
  if (!text.empty()) line.corners = corners_of(all);
  // Splits the text at blanks into words of start and length: "AB CD" gives 0, 2 and 3, 2.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = i;
    // The last word that fits takes the whole remaining text, blanks included, so the list does
    // not grow past kMaxLineWords.
    if (count_of(line.words) + 1 == kMaxLineWords) {
      end = text.size();
    } else {
      while (end < text.size() && text[end] != ' ') ++end;
    }
    Rect word = boxes[i];
    for (size_t j = i; j < end; ++j) word = word.united_with(boxes[j]);
    line.words.push_back({corners_of(word.moved(zone.box.left, zone.box.top)), static_cast<int>(i),
                          static_cast<int>(end - i)});
    i = end;
  }
}

}  // namespace

// Reads the cell where it stands first, then 2 and 3 pixels to either side, and keeps the reading
// with the largest margin. A sure first reading costs a single network call. The returned box
// carries the winning shift.
CellReading read_cell(int slot, ImageView gray, Rect box) {
  CellReading best{box};
  bool first = true;
  for (int shift : {0, -2, 2, -3, 3}) {
    const Rect moved = box.moved(shift, 0);
    const Sampling& sampling = kEmbossedDigitSampling;
    const CharReading reading = classify_char_with_net(slot, gray, moved, sampling);
    // The first reading is taken whatever its margin, so the result holds a real reading even when
    // the network is unsure throughout.
    if (first || reading.margin > best.conf) {
      best = {moved, reading.best, reading.second, reading.third, reading.margin, reading.scores};
      first = false;
    }
    if (reading.margin > kSureReading) break;
  }
  return best;
}

// Places the cell at the band's height under its centre column and widens a narrow one to a square
// about that centre. For columns 100 to 125 and a level band from 10 to 50, the rows are 11 to 50
// and the columns become 92 to 131. Widened neighbours may therefore overlap.
Rect cell_box(int band_top, int band_bottom, int left, int right, double slope) {
  const int centre = (left + right) / 2;
  Rect box{left, static_cast<int>(centre * slope + band_top + 1), right,
           static_cast<int>(centre * slope + band_bottom)};
  if (box.width() < box.height()) {
    const int half = box.height() / 2;
    box.left = centre - half;
    box.right = box.left + box.height() - 1;
  }
  return box;
}

namespace {

// The number zone's box and line height, from the template's share of the card in 1/10000.
CardZone number_zone(const zone_settings_type& zone, ImageView image) {
  // On an image 1000 pixels wide, a share of 500 is column 50. A right or bottom share of 10000
  // would land one past the image, hence the limit to the last pixel.
  CardZone number;
  const int width = image.width(), height = image.height();
  const Rect& max = zone.max_box;
  number.box = {width * max.left / 10000, height * max.top / 10000,
                std::min(width - 1, max.right * width / 10000),
                std::min(height - 1, height * max.bottom / 10000)};
  number.line_height = height * zone.lines.front().height / 10000;
  return number;
}

// Forces the issuer's prefix on the number's first digits and repairs its check digit.
void correct_number(const payment_card_settings_type& card, int layout, NumberReading& reading) {
  // Works on the reading in place. The prefix comes first, so the check digit is repaired with the
  // forced digits already there.
  const Vector<std::array<char, 4>> prefixes =
      parse_prefix_list(layout == 0 ? card.start_465_card_nums : card.start_4444_card_nums);
  std::array<std::span<const double>, 4> scores;
  // Positions 0 to 3 are digits in all three layouts, so no gap falls among them.
  for (int position = 0; position < 4; ++position) scores[position] = reading.scores[position];
  apply_issuer_prefix(prefixes, scores, kCharAlphabets[char_slot::kEmbossedDigits],
                      {reading.best, reading.second, reading.third, reading.conf});
  card_number_repair({.use_second_alternatives = card.try_third_choice,
                      .try_second_position = card.try_second_weakest,
                      .try_pair = card.try_two_weakest,
                      .try_triple = card.try_three_weakest},
                     reading.best, reading.second, reading.third, reading.conf);
}

// Finds the expiry date below the number by the card's kind, and adds its line when it was read
// (or when nothing is to be read).
Status read_expiry(const CardRun& run, const CardZone& number, const NumberFit& fit,
                   const NumberReading& reading, text_line_list_type& result) {
  // Uses the fitted grid again instead of reading.boxes, whose edges were widened and shifted for
  // single digits.
  const zone_extract_settings_type& settings = run.settings;
  const int kind =
      card_kind(settings.card, fit.layout, reading.best.empty() ? ' ' : reading.best[0]);
  CardZone expiry;
  const int positions = count_of(kLayouts[fit.layout].pattern);
  expiry.box = expiry_box(run, number, position_columns(fit, positions), fit.pitch, kind);
  // The date is taken to be printed smaller than the number: a line height of 45 gives 31.
  expiry.line_height = static_cast<int>(0.7 * number.line_height);
  // Too little of the box is on the card to read; the number's line stands alone and the call
  // still succeeds.
  if (expiry.box.width() < 8 || expiry.box.height() < 8) return Status::kOk;
  const zone_settings_type& expiry_settings = settings.zones[1];
  EQPX_TRY(prepare_zone(run, expiry_settings, false, number.angle, expiry));
  const ExpiryTable table = expiry_table(settings.card);
  ExpiryReading date;
  EQPX_TRY(read_card_expiry({settings, number.angle, kind, table[kind], double(run.dpi / 10)},
                            expiry, date));
  // With recognition on, a missing date adds no line. With it off, the line is added with its
  // settings but without text.
  if (!date.found && settings.perform_recognition) return Status::kOk;
  text_line_type& expiry_line = result.lines.emplace_back();
  fill_record(expiry_settings, expiry, expiry_line);
  if (date.found) set_text(expiry, date.text, date.conf, date.boxes, expiry_line);
  return Status::kOk;
}

}  // namespace

Status extract_payment_card_fields(const SettingsStore& store,
                                   const zone_extract_settings_type& settings,
                                   text_line_list_type& result, ImageView image) {
  // Cleared and marked done before the checks, so a rejected image also leaves an empty, finished
  // result.
  result = {};
  result.done = true;
  if (off_card_aspect(settings, image)) return return_error(Status::kBadWidthHeight);
  if (!known_zone_bitdepth(settings) || !image.is_color()) {
    return return_error(Status::kImageParam);
  }
  if (settings.zones.empty()) return Status::kOk;

  const CardRun run{store, settings, image, image.x_dpi()};
  const zone_settings_type& number_settings = settings.zones.front();
  CardZone number = number_zone(number_settings, image);
  if (number.box.empty()) return Status::kOk;
  EQPX_TRY(prepare_zone(run, number_settings, true, 0, number));

  // Zero scores still produce a fit, so a missing layout comes, for example, from settings that
  // allow none or a box too narrow for the patterns.
  const NumberFit fit = fit_number_layout(run, column_scores(number));
  // Without a layout there is no number, and nothing to place the date by.
  if (fit.layout < 0) return Status::kOk;
  NumberReading reading = read_number(number, fit, settings.perform_recognition);
  // Has to run before set_text copies the digits and before read_expiry picks the card's kind by
  // the first of them.
  if (settings.perform_recognition) correct_number(settings.card, fit.layout, reading);
  text_line_type& number_line = result.lines.emplace_back();
  fill_record(number_settings, number, number_line);
  if (settings.perform_recognition) {
    set_text(number, reading.best, reading.conf, reading.boxes, number_line);
  } else {
    // The same inside-out corners that set_text gives an empty text.
    number_line.corners = {{99999, 99999}, {-1, 99999}, {99999, -1}, {-1, -1}};
  }
  if (settings.zones.size() < 2) return Status::kOk;
  return read_expiry(run, number, fit, reading, result);
}

// Averages over the characters of both lines together, so a long number weighs more than a short
// date. No characters gives 0.
double card_reading_score(const text_line_list_type& lines) {
  double sum = 0;
  int count = 0;
  for (int index = 0; index < std::min(count_of(lines.lines), 2); ++index) {
    const text_line_type& line = lines.lines[index];
    for (size_t i = 0; i < line.text.size() && i < line.char_conf.size(); ++i) {
      // Gaps in the number are given confidence 1 without being read. Counting them would lift
      // sixteen digits at 0.5 with three gaps to 11 / 19, about 0.58.
      if (index == 0 && line.text[i] == ' ') continue;
      sum += line.char_conf[i];
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

// A tie keeps the reading already held.
bool reads_better(const text_line_list_type& other, const text_line_list_type& kept) {
  return card_reading_score(other) > card_reading_score(kept);
}

}  // namespace eqpx
