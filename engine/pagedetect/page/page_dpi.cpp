/*
 * Turns the size of the characters into a rough resolution, expresses the page's long side in
 * inches by it, and looks for a known format of about that size and those proportions. Paper and
 * cards are tried first, then cheques, then receipt rolls. A match gives the resolution from the
 * measured sides; without one the characters' resolution stands.
 */
#include "engine/pagedetect/page/page_dpi.h"

namespace eqpx::pagedetect {
namespace {

// A typical character is this many pixels high at 300 dpi.
constexpr int kTypicalCharPixels = 32;

struct Format {
  double short_inches;
  double long_inches;
  // The comparisons are strict, so a format left at zero matches no page by its proportions; A5
  // and A3 are reached only by way of A4.
  double aspect_tolerance = 0;
  double aspect = long_inches / short_inches;
};

constexpr Format kLetter = {8.5, 11, 0.025};
constexpr Format kA5 = {5.83, 8.27};
constexpr Format kA4 = {8.27, 11.69, 0.025};
constexpr Format kA3 = {11.69, 16.54};
constexpr Format kLegal = {8.5, 14, 0.025};
constexpr Format kTabloid = {11, 17, 0.025};
constexpr Format kIdCard = {2.125, 3.375, 0.06};
constexpr Format kBusinessCard = {2, 3.5, 0.06};
constexpr Format kPersonalCheque = {2.75, 6, 0.04};
constexpr Format kTallCheque = {4, 8.5, 0.04};
constexpr Format kShortCheque = {3, 7.25, 0.04};
constexpr Format kBusinessCheque = {3.5, 8.5, 0.04};
constexpr Format kLongCheque = {3, 8.25, 0.04};
constexpr Format kThirdOfLetterCheque = {3.666, 8.5, 0.04};
constexpr Format kQuarterOfLetterCheque = {2.75, 8.5, 0.04};

struct MeasuredPage {
  double short_side = 0;  // Pixels.
  double long_side = 0;
  double long_inches = 0;  // At the characters' resolution.
  bool text_across_short_side = false;
  bool is_cheque = false;

  bool has_aspect_of(const Format& format) const {
    const double aspect = long_side / short_side;
    // Letter accepts 1.269 to 1.319 and A4 1.389 to 1.439, so no page fits both.
    return aspect > format.aspect - format.aspect_tolerance &&
           aspect < format.aspect + format.aspect_tolerance;
  }
  bool fits_paper(const Format& format) const { return !is_cheque && has_aspect_of(format); }
  bool fits_cheque(const Format& format) const {
    return !text_across_short_side && has_aspect_of(format);
  }
  bool fits_card(const Format& format) const { return !is_cheque && fits_cheque(format); }

  int dpi_as(const Format& format) const {
    // 1700 by 2222 pixels taken as Letter give 200 and 202, hence 201.
    return round_half_up((short_side / format.short_inches + long_side / format.long_inches) / 2);
  }
};

std::optional<Format> match_paper_or_card(const MeasuredPage& page) {
  const double inches = page.long_inches;
  const bool legal = page.fits_paper(kLegal);
  const bool tabloid = page.fits_paper(kTabloid);
  if (page.fits_paper(kLetter) && inches > 7.5) return kLetter;
  // The A sizes share their proportions, so length alone separates them: 8 inches is A5, 12 is A4
  // and 15 is A3.
  if (page.fits_paper(kA4) && inches > 6.5) return inches < 10 ? kA5 : inches < 14 ? kA4 : kA3;
  // An ID card's range, 1.528 to 1.648, overlaps those of Legal and Tabloid, so length settles a
  // page that fits two formats.
  if (page.fits_card(kIdCard)) {
    if (legal) return inches > 9 ? kLegal : kIdCard;
    if (tabloid) return inches < 10.25 ? kIdCard : kTabloid;
    if (inches < 6) return kIdCard;
  }
  if (legal && inches > 9.5) return kLegal;
  if (tabloid && inches > 11) return kTabloid;
  if (page.fits_card(kBusinessCard) && inches < 6) return kBusinessCard;
  return std::nullopt;
}

// Also tried for pages not marked as cheques; text across the short side rules out every format
// here.
std::optional<Format> match_cheque(const MeasuredPage& page) {
  const double inches = page.long_inches;
  if (inches >= 10) return std::nullopt;
  const bool business = page.fits_cheque(kBusinessCheque);
  // Short and business cheques overlap between 2.389 and 2.457, where 7.75 inches divides them.
  if (page.fits_cheque(kShortCheque) && (!business || inches < 7.75)) return kShortCheque;
  const bool tall = page.fits_cheque(kTallCheque);
  if (page.fits_cheque(kPersonalCheque) && inches < (tall ? 7.25 : 9)) return kPersonalCheque;
  // The ranges of these five do not overlap, so their order does not matter.
  for (const Format& format :
       {kLongCheque, kBusinessCheque, kThirdOfLetterCheque, kQuarterOfLetterCheque, kTallCheque}) {
    if (page.fits_cheque(format)) return format;
  }
  return std::nullopt;
}

// A narrow page with its text across it is a till receipt, unless it has the proportions of a sheet
// and too few characters to be believed.
std::optional<int> receipt_dpi(const MeasuredPage& page, int char_dpi, int char_count) {
  constexpr int kBelievableChars = 26;
  const double short_inches = page.short_side / char_dpi;
  if (!page.text_across_short_side || short_inches >= 4.5) return std::nullopt;
  for (const Format& format : {kLetter, kA4, kLegal, kTabloid}) {
    if (char_count < kBelievableChars && page.fits_paper(format)) return page.dpi_as(format);
  }
  // 600 pixels at 200 dpi measure 3 inches, which selects the 3.125 roll and returns 192.
  const double roll_inches = short_inches < 2.7 ? 2.25 : 3.125;
  return round_half_up(page.short_side / roll_inches);
}

}  // namespace

int estimate_page_dpi(const PageShape& shape, const CharSize& characters, int image_dpi) {
  const int char_pixels = std::max(characters.width.pixels, characters.height.pixels);
  // The upper limit is never below a positive image_dpi, as std::clamp requires. With image_dpi
  // 200, characters of 24 pixels give 225, within 200 to 600.
  const int char_dpi = std::clamp(char_pixels * 300 / kTypicalCharPixels, image_dpi,
                                  std::max(600, truncate(3.0 * image_dpi)));
  const double short_side = std::min(shape.width, shape.height);
  const double long_side = std::max(shape.width, shape.height);
  // Keeps a zero side out of the division for the proportions.
  if (short_side < 1) return char_dpi;
  // Upright characters run across the short side of a portrait page, but along the long side of a
  // landscape one.
  const MeasuredPage page = {short_side, long_side, long_side / char_dpi,
                             characters.is_upright() != (shape.width > shape.height),
                             shape.is_cheque};

  std::optional<Format> format = match_paper_or_card(page);
  if (!format) format = match_cheque(page);
  const int dpi = format ? page.dpi_as(*format)
                         : receipt_dpi(page, char_dpi, characters.height.count).value_or(char_dpi);
  // A side of a pixel or so can round to zero.
  return dpi > 0 ? dpi : image_dpi;
}

}  // namespace eqpx::pagedetect
