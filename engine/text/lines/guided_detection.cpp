/*
 * Draws the characters of a gray or colour page into 1-bit images, one for dark and one for light
 * text. A Pass names a part of the page, a polarity and a range of heights; PassSearch cuts out
 * that band as gray, thresholds it at several levels and keeps connected regions that pass the
 * shape tests and the networks. The finds of the levels add up in one output, so a character need
 * come out well at just one of them. Pieces and diacritics are gathered around accepted
 * characters, and clean_output runs after the last pass.
 */
#include "engine/text/lines/guided_detection.h"

#include <array>
#include <numeric>

#include "engine/core/text.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/tone/convert.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/text/lines/stroke_width.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/char_region.h"

namespace eqpx {
namespace {

using Settings = find_text_settings_type;
using StrokeHistogram = std::array<int64_t, kMaxStrokeWidth + 1>;

// The height limits for a whole page count in 1/200 inch: 25 at 300 dpi is 37 pixels, rounded
// down.
constexpr int kHeightUnitsPerInch = 200;
constexpr int kZoneUnitsPerPage = 10000;
constexpr int kLeastPiecePixels = 8;
constexpr double kCertain = 100;  // The margin of what is known by its shape alone.

// Settings may be any int.
int scaled(int value, int numerator, int denominator) {
  return truncate(static_cast<double>(value) * numerator / std::max(denominator, 1));
}

int percent_of(int value, int percent) { return scaled(value, percent, 100); }

// One search: a part of the page, for text of one polarity, font and range of heights.
struct Pass {
  Rect band;
  bool light = false;
  int slot = 0;
  Interval heights;  // Pixels.
  int size_divisor = 1;
};

Vector<Pass> whole_page_passes(ImageView page, const Settings& settings) {
  const Interval heights = {scaled(settings.min_height, page.x_dpi(), kHeightUnitsPerInch),
                            scaled(settings.max_height, page.x_dpi(), kHeightUnitsPerInch)};
  return {{page.bounds(), false, char_slot::kDarkText, heights, settings.max_comp_page_ratio},
          {page.bounds(), true, char_slot::kGeneric, heights, settings.max_comp_page_ratio}};
}

Vector<Pass> zone_passes(const zone_extract_settings_type& zones, ImageView page,
                         const Settings& settings) {
  const auto column = [&](int x) { return scaled(x, page.width(), kZoneUnitsPerPage); };
  const auto row = [&](int y) { return scaled(y, page.height(), kZoneUnitsPerPage); };
  Vector<Pass> passes;
  for (const zone_settings_type& zone : zones.zones) {
    const Rect& listed = zone.max_box;
    const Rect box = {column(listed.left), row(listed.top), column(listed.right),
                      row(listed.bottom)};
    const int margin = percent_of(box.bottom - box.top, settings.zone_margin_perc);
    // Height and network come from the zone's first line, so a zone needs at least one. Without
    // labels the generic network is used.
    const zone_line_settings_type& line = zone.lines.front();
    const int height = scaled(row(line.height), kHeightUnitsPerInch, page.x_dpi());
    passes.push_back({box.widened(margin, margin).clipped_to(page.bounds()),
                      zone.invert,
                      line.labels.empty() ? char_slot::kGeneric : line.net_index,
                      {percent_of(height, settings.min_zone_char_height_perc),
                       percent_of(height, settings.max_zone_char_height_perc)}});
  }
  return passes;
}

// Where the text of one polarity is drawn.
struct Output {
  MutableImageView text;
  Image diacritics{};  // Kept apart until the text has been cleaned, which they would not survive.
};

struct Component {
  // Points into the region list of one threshold, so a Component must not outlive that list.
  const region_type* region;
  bool is_taken = false;  // As a piece or a diacritic.
  int stroke_width = 0;   // 0 until measured.

  int measured_stroke_width() {
    if (stroke_width == 0) stroke_width = estimate_stroke_width(*region);
    return stroke_width;
  }
};

double fill_of(const region_type& region) {
  return region.pixel_count / static_cast<double>(region.area());
}

bool is_bar(const region_type& region) {
  const double aspect = static_cast<double>(region.width()) / region.height();
  // A region 5 wide and 25 high has aspect 0.2 and needs 94 of its 125 pixels black.
  return aspect > 0.1 && aspect < 0.3 && fill_of(region) > 0.75;
}

bool is_dash(const region_type& region) {
  const double tallness = static_cast<double>(region.height()) / region.width();
  return tallness > 0.085 && tallness < 0.41 && fill_of(region) > 0.5;
}

// Blackens `image` wherever `additions` is black, except where `fence` is, if there is one.
void add_black(MutableImageView image, ImageView additions, ImageView fence = {}) {
  const int count = image.row_bytes();
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* row = image.row(y);
    const uint8_t* added = additions.row(y);
    const uint8_t* fenced = fence.empty() ? nullptr : fence.row(y);
    // Black is a 0 bit, so AND adds black. Where the fence is black its inverse is 1, which leaves
    // the pixel alone.
    for (int i = 0; i < count; ++i) row[i] &= fenced ? added[i] | ~fenced[i] : added[i];
  }
}

// Runs one Pass. The pass, the settings and the output are held by reference and have to outlive
// it. The stroke histogram grows over the thresholds, so run comes first, once, and
// median_stroke_width after it.
class PassSearch {
 public:
  PassSearch(const Pass& pass, ImageView page, const Settings& settings, bool accept_dashes,
             Output& output)
      : pass_(pass),
        page_(page),
        settings_(settings),
        accept_dashes_(accept_dashes),
        output_(output),
        shape_limits_{settings.max_transitions_complex,
                      settings.min_width_height,
                      settings.max_blackness_perc,
                      settings.min_blackness_perc,
                      pass.size_divisor,
                      settings.max_wh_hw_ratio,
                      settings.aspect_ratio_allow,
                      settings.aspect_ratio_kill,
                      settings.min_pixels,
                      settings.thr_angle_dev_45} {}

  Status run() {
    Image gray;
    EQPX_TRY(cut_gray_band(gray));
    if (settings_.find_alt_char_pieces) pieces_ = make_image(output_.text.format(), kWhite);
    // With thr_step 30 and num_thr 8 the levels are 1, 31 and so on up to 211. The last must not
    // exceed 255, or the cast wraps it.
    for (int64_t step = 0; step < settings_.num_thr; ++step) {
      EQPX_TRY(search_threshold(gray, static_cast<uint8_t>(step * settings_.thr_step + 1)));
    }
    if (settings_.find_alt_char_pieces) {
      // Two dilations give a fence that reaches two pixels beyond the text. Pieces lose whatever
      // falls inside it, so they do not merge with the characters. This has to wait until the last
      // threshold has added its text.
      Image near_text = image_create_copy(output_.text);
      dilate_black_3x3(near_text);
      dilate_black_3x3(near_text);
      add_black(output_.text, pieces_, near_text);
    }
    return Status::kOk;
  }

  // Of the characters that were accepted.
  int median_stroke_width() const {
    // Half the total is used up width by width: 3 strokes of width 2 and 4 of width 3 give a rest
    // of 3, then 0, then -4, so the median is 3. With no characters the rest never goes below zero
    // and 1 is returned.
    int64_t rest = std::accumulate(strokes_.begin(), strokes_.end(), int64_t{0}) / 2;
    for (int width = 0; width < count_of(strokes_); ++width) {
      if ((rest -= strokes_[width]) < 0) return width;
    }
    return 1;
  }

 private:
  Status cut_gray_band(Image& gray) const {
    Image band;
    EQPX_TRY(image_create_from_rect(page_, pass_.band, band));
    gray = make_image(band.format().as_gray());
    const GrayWeights weights = {settings_.wei_blue_to_gray, settings_.wei_green_to_gray,
                                 settings_.wei_red_to_gray};
    EQPX_TRY(convert_to_gray_weighted(band, weights, gray));
    // Light text becomes dark here, so the thresholds and shape tests work the same for both
    // polarities.
    if (pass_.light) invert_image(gray, gray);
    return Status::kOk;
  }

  Status search_threshold(ImageView gray, int threshold) {
    EQPX_TRY(threshold_image_fixed(gray, threshold, bitonal_));
    region_list_type regions;
    EQPX_TRY(find_connected_regions(bitonal_, regions));
    Vector<Component> characters;
    Vector<Component> others;
    for (const region_type& region : regions) {
      Component component{&region};
      // is_candidate has to run first: it rules out regions by shape before the networks are
      // asked, and it measures the stroke width that is counted below.
      if (is_candidate(component) && reads_as_character(region)) {
        draw(output_.text, region);
        ++strokes_[component.stroke_width];
        characters.push_back(component);
      } else if (region.height() <= pass_.heights.last) {
        others.push_back(component);
      }
    }
    // for_each_in_rows searches by top and needs this order.
    std::ranges::sort(others, {}, [](const Component& c) { return c.region->top; });
    // Pieces come first, since they join the characters and may then have diacritics of their own.
    // What becomes a piece is marked taken and is not used as a diacritic.
    if (settings_.find_alt_char_pieces) gather_pieces(characters, others);
    if (settings_.check_for_diacritics) gather_diacritics(characters, others);
    return Status::kOk;
  }

  void draw(MutableImageView image, const region_type& region) const {
    // Regions count from the corner of the band, while the outputs are as large as the page; the
    // offset puts them back in place.
    bitonal_clear_runs(image, region.runs, {-pass_.band.left, -pass_.band.top});
  }

  bool is_candidate(Component& component) const {
    const region_type& region = *component.region;
    const int width = region.width();
    const int height = region.height();
    const int side = std::max(width, height);
    const int least = pass_.heights.first;
    if (side > pass_.heights.last || !page_.bounds().widened(-1, -1).contains(region)) return false;
    // With aspect_ratio_perc 30, a region 40 wide must be at least 12 high; flatter ones can pass
    // only as a dash.
    if (height >= least && height >= percent_of(width, settings_.aspect_ratio_perc)) {
      if (!is_char_like_region(shape_limits_, bitonal_, region)) return is_bar(region);
      // For a longer side of 40 and a divisor of 8 the expected stroke is 5; at 60 percent, 3
      // pixels are enough.
      return component.measured_stroke_width() >=
             percent_of(side / settings_.est_stroke_thickness_div, settings_.stroke_thickness_perc);
    }
    const bool dash = accept_dashes_ && is_dash(region) && width >= least && height >= least / 3 &&
                      height < bitonal_.height() / 2;
    // Called for what it stores: search_threshold reads the stroke width of an accepted dash from
    // the field.
    if (dash) component.measured_stroke_width();
    return dash;
  }

  bool reads_as_character(const region_type& region) const {
    if (is_accepted(region, sample_char_grid(bitonal_, region))) return true;
    if (!settings_.detect_backward_sheared_chars || pass_.light) return false;
    // A shear of up to 45 degrees moves a row sideways by no more than the region's height, so
    // this much room on both sides holds it.
    const Rect room = region.widened(region.height(), 0);
    Image sheared = make_image(bitonal_.format().sized(room.width(), room.height()), kWhite);
    const Interval columns =
        run_list_extent(sheared, region.runs, settings_.shear_degrees, {room.left, room.top});
    return is_accepted(
        region, sample_char_grid(sheared, {columns.first, 0, columns.last, room.height() - 1}));
  }

  static Scores scores_of(const CharGrid& grid, int slot) {
    return run_char_network(grid, char_networks(), slot, kTextSearchSampling.averaging);
  }

  Ranking read_wanted_chars(const CharGrid& grid) const {
    Scores scores = scores_of(grid, pass_.slot);
    for (int k = 0; k < scores.size(); ++k) {
      // Unwanted characters score 0 rather than being removed, so that an index still names the
      // same place in the alphabet.
      if (!is_one_of(kCharAlphabets[pass_.slot][k], settings_.char_set)) scores[k] = 0;
    }
    return argmax_scores(scores);
  }

  // The reader and the detector must agree, unless the reader is very sure and the detector is not.
  bool is_accepted(const region_type& region, const CharGrid& grid) const {
    constexpr Ranking kByShape = {.best_score = kCertain, .margin = kCertain};
    const bool dash = accept_dashes_ && is_dash(region);
    const Ranking reading = dash ? kByShape : read_wanted_chars(grid);
    const bool readable = reading.best_score > settings_.recognition_conf_thr;
    const bool very_sure = reading.best_score > settings_.very_high_act_thr;
    // Neither rule below could accept the region now, so the detector need not run.
    if (!readable && !very_sure) return false;
    // A bar skips only the detector; a dash has skipped the reader as well.
    const Ranking detection = dash || is_bar(region)
                                  ? kByShape
                                  : argmax_scores(scores_of(grid, char_slot::kLatinDetector));
    if (very_sure && detection.margin < settings_.min_diff_conf) return true;
    // The margins also count together: 0.5 and 0.4 make 0.2, and that product has to exceed
    // combined_recog_detection_thr.
    return readable && kCharAlphabets[char_slot::kLatinDetector][detection.best] == kMatchLabel &&
           detection.margin > settings_.character_detection_thr &&
           reading.margin * detection.margin > settings_.combined_recog_detection_thr;
  }

  // Visits the components not yet taken that lie within the rows of `area`. They are sorted by top.
  template <class Visitor>
  static void for_each_in_rows(Vector<Component>& components, const Rect& area, Visitor visit) {
    auto next = std::ranges::lower_bound(components, area.top, {},
                                         [](const Component& c) { return c.region->top; });
    for (; next != components.end() && next->region->top <= area.bottom; ++next) {
      if (!next->is_taken && next->region->bottom <= area.bottom) visit(*next);
    }
  }

  // Pieces are what continues a line of characters with strokes like theirs, one from the next.
  void gather_pieces(Vector<Component>& characters, Vector<Component>& others) {
    // Walked by index, since pieces are appended to characters meanwhile and serve as anchors in
    // their turn.
    for (size_t i = 0; i < characters.size(); ++i) {
      // A copy, as push_back may move the elements. box stays valid because the region itself
      // lives in another list.
      const Component anchor = characters[i];
      const Rect& box = *anchor.region;
      const int reach = percent_of(box.height(), settings_.alt_x_margin_perc);
      const Rect rows = box.widened(0, percent_of(box.height(), settings_.alt_y_margin_perc));
      for_each_in_rows(others, rows, [&](Component& other) {
        const region_type& region = *other.region;
        // Positive only if the two are apart sideways: columns 100 to 120 and 126 to 130 give
        // max(-30, 6) = 6. At a box height of 30 and a margin of 50 percent, gaps from 1 to 14
        // count.
        const int gap = std::max(box.left - region.right, region.left - box.right);
        if (region.pixel_count < kLeastPiecePixels || gap <= 0 || gap >= reach) return;
        if (std::abs(other.measured_stroke_width() - anchor.stroke_width) >
            settings_.alt_stroke_thickness_allowed) {
          return;
        }
        other.is_taken = true;
        draw(pieces_, region);
        characters.push_back(other);
      });
    }
  }

  void gather_diacritics(const Vector<Component>& characters, Vector<Component>& others) {
    for (const Component& character : characters) {
      // The two margins are named the other way round.
      const Rect& box = *character.region;
      const Rect area = box.widened(percent_of(box.height(), settings_.diacritic_y_margin_perc),
                                    percent_of(box.height(), settings_.diacritic_x_margin_perc));
      for_each_in_rows(others, area, [&](Component& other) {
        const region_type& region = *other.region;
        // The walk has checked rows only, so contains adds the test for columns.
        if (region.pixel_count < settings_.min_num_pixels_diacritics || !area.contains(region))
          return;
        other.is_taken = true;
        draw(output_.diacritics, region);
      });
    }
  }

  const Pass& pass_;
  const ImageView page_;
  const Settings& settings_;
  const bool accept_dashes_;
  Output& output_;
  const CharShapeLimits shape_limits_;
  Image bitonal_;  // The band at the current threshold.
  Image pieces_;   // Of the page's size.
  StrokeHistogram strokes_{};
};

// Thick text can afford to lose the thin clutter that clings to it.
Status clean_output(Output& output, int stroke_width, const Settings& settings) {
  // With limits of 3 and 6, a stroke width of 3 gives 0, 5 gives 1 and 7 gives 2.
  const int strength = stroke_width > settings.upper_min_stroke_thr_for_thinning   ? 2
                       : stroke_width > settings.lower_min_stroke_thr_for_thinning ? 1
                                                                                   : 0;
  if (strength > 0) {
    EQPX_TRY(extract_clean_region(output.text, {.window = {strength, strength}, .rect = {}},
                                  output.text));
  }
  if (!output.diacritics.empty()) add_black(output.text, output.diacritics);
  return Status::kOk;
}

}  // namespace

Status find_text_lines_in_band(const zone_extract_settings_type* zones, MutableImageView dark_out,
                               MutableImageView light_out, bool accept_dashes, ImageView page,
                               const Settings& settings) {
  std::array<Output, 2> outputs = {Output{dark_out}, Output{light_out}};
  for (Output& output : outputs) {
    if (output.text.empty() || !settings.check_for_diacritics) continue;
    // gather_diacritics draws here whenever the setting is on, so the image must exist before the
    // first pass.
    output.diacritics = make_image(output.text.format(), kWhite);
  }
  int stroke_width = 1;
  for (const Pass& pass :
       zones ? zone_passes(*zones, page, settings) : whole_page_passes(page, settings)) {
    Output& output = outputs[pass.light];
    // An empty output image means that this polarity is not wanted; a zone that lies off the page
    // has an empty band after clipping.
    if (output.text.empty() || pass.band.empty()) continue;
    PassSearch search(pass, page, settings, accept_dashes, output);
    EQPX_TRY(search.run());
    stroke_width = search.median_stroke_width();
  }
  for (Output& output : outputs) {
    if (!output.text.empty()) EQPX_TRY(clean_output(output, stroke_width, settings));
  }
  return Status::kOk;
}

}  // namespace eqpx
