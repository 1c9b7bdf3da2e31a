// Colour drop-out: removes the coloured printing of a form and its light background, so that only
// the dark, neutral content stays, in its own colours, on a white page. The drop colour is the
// darkest clearly coloured one among the page's main colour clusters.

#include "engine/modules/colour/color_dropout.h"

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/modules/module_steps.h"
#include "engine/records/settings/color_settings.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr int kDropoutLabels = 1000;
constexpr int kDropCandidates = 20;
constexpr int kColorfulSpread = 25;
constexpr Rgb kNoDropColor = Rgb::gray(240);
constexpr int kTableLevels = 64;
constexpr uint8_t kKeep = 255;
constexpr int kNeutralSpread = 9;
constexpr int kStrongSpread = 80;

int table_index(int blue, int green, int red) {
  return (blue / 4) * kTableLevels * kTableLevels + (green / 4) * kTableLevels + red / 4;
}

struct KeepRule {
  Rgb drop;
  int tolerance = 0;
  int limit = 0;    // Every channel of a kept colour lies below it.
  int darkest = 0;  // The darkest channel of the drop colour.
};

// Whether a colour stays: neutral enough and dark enough, and not a shade of the drop colour.
bool dropout_keep_color(int b, int g, int r, const KeepRule& rule) {
  const int brightest = std::max({b, g, r});
  const int darkest = std::min({b, g, r});
  if (brightest - darkest < kNeutralSpread) return true;
  if (brightest - darkest > kStrongSpread) return false;
  const int drop_r = rule.drop.red, drop_g = rule.drop.green, drop_b = rule.drop.blue;
  const int tolerance = rule.tolerance;
  const auto near = [&](int drop, int channel) { return std::abs(drop - channel) < tolerance; };
  if (near(drop_r, r) && near(drop_g, g) && near(drop_b, b)) return false;
  const int squared = drop_r * drop_r + drop_g * drop_g + drop_b * drop_b;
  if (squared > 0) {
    // The colour as a multiple of the drop colour: a lighter shade of it goes too.
    const double shade = static_cast<double>(drop_r * r + drop_g * g + drop_b * b) / squared;
    if (shade >= 1.0 && near(static_cast<int>(drop_r * shade), r) &&
        near(static_cast<int>(drop_g * shade), g) && near(static_cast<int>(drop_b * shade), b)) {
      return false;
    }
  }
  const int64_t limit = rule.limit;
  return limit * brightest - (limit - rule.darkest) * darkest < int64_t{rule.darkest} * limit;
}

Vector<uint8_t> decision_table(const KeepRule& rule, int cell_limit) {
  Vector<uint8_t> table(kTableLevels * kTableLevels * kTableLevels, 0);
  const int cells = std::min(kTableLevels, std::max(0, cell_limit / 4));
  for (int b = 0; b < cells; ++b)
    for (int g = 0; g < cells; ++g)
      for (int r = 0; r < cells; ++r) {
        if (dropout_keep_color(4 * b + 2, 4 * g + 2, 4 * r + 2, rule)) {
          table[(b * kTableLevels + g) * kTableLevels + r] = kKeep;
        }
      }
  return table;
}

Rgb find_drop_color(ImageView source, int margin, int cluster_dist) {
  const int width = source.width();
  const int height = source.height();
  Vector<int> starts(height, 0), stops(height, width);
  init_min_max_arrays(width, margin, starts, stops);
  ColorHistogram histogram;
  count_colors(source, {starts, stops}, {}, histogram);
  const int count = cluster_color_histogram(histogram, {.first_label = 0,
                                                        .label_limit = kDropoutLabels,
                                                        .radius = std::clamp(cluster_dist, 1, 2),
                                                        .descent = ClusterDescent::kFromOwnBins});
  const Vector<ColorCluster> clusters = describe_color_clusters(histogram, count);
  const int64_t square_inch = int64_t{source.x_dpi()} * source.y_dpi();
  Rgb drop = kNoDropColor;
  int darkest = INT_MAX;
  for (int label = 0; label < std::min(count, kDropCandidates); ++label) {
    const ColorCluster& c = clusters[label];
    const int spread =
        std::max({std::abs(c.red - c.green), std::abs(c.red - c.blue), std::abs(c.green - c.blue)});
    const int brightness = (2 * c.red + 7 * c.green + c.blue) / 10;
    if (spread < kColorfulSpread || c.pixel_count <= square_inch || brightness >= darkest) continue;
    darkest = brightness;
    drop = {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
            static_cast<uint8_t>(c.blue)};
  }
  return drop;
}

struct Pixel3 {
  int b, g, r;
};
Pixel3 colour_at(ImageView image, int x, int y) {
  const uint8_t* p = image.pixel(x, y);
  return image.is_gray() ? Pixel3{p[0], p[0], p[0]} : Pixel3{p[0], p[1], p[2]};
}

// What the slider makes of the drop colour: the rules of the two decision tables and how far
// content must reach along both axes to be taken as text.
struct DropoutRules {
  KeepRule seed;       // For the pixels that start the content.
  KeepRule grown;      // Looser, for the neighbours of the content.
  int cell_limit = 0;  // Neither table keeps a colour with a channel at or above it.
  int reach = 0;       // Pixels.
};

DropoutRules dropout_rules(Rgb drop, int slider_percent) {
  constexpr int kBrightestKept = 200;
  const int percent = slider_percent;
  const int brightest = std::max({drop.red, drop.green, drop.blue});
  const int darkest = std::min({drop.red, drop.green, drop.blue});
  const int ceiling = 60 * percent > 9499 ? 255 : 160 + 60 * percent / 100;
  const int tolerance_percent = 70 - 40 * percent / 100;
  const int lightened =
      brightest + static_cast<int>((1 - (100 - percent) / 200.0) * (brightest - 40));
  const int limit = std::min({ceiling, lightened, kBrightestKept});
  const int tolerance = (brightest - darkest) * tolerance_percent / 100;
  const int spread = percent * (32 * percent / 100);
  return {.seed = {drop, tolerance, limit, darkest},
          .grown = {drop, 0, limit + 20, darkest + 10},
          .cell_limit = limit,
          .reach = spread < 800 ? 8 : spread / 100};
}

// The state of one drop-out: the source, its decision tables, and the content found so far.
struct Dropout {
  ImageView source;
  DropoutRules rules;
  Image content;  // 1-bit, black where a pixel of the source stays.
};

int table_index(const Pixel3& pixel) { return table_index(pixel.b, pixel.g, pixel.r); }

// Content starts where a kept pixel has kept ones within the reach both across and down, or lies
// that close to the image's edge.
void seed_content(Dropout& dropout) {
  const ImageView source = dropout.source;
  const int width = source.width();
  const int height = source.height();
  const int reach = dropout.rules.reach;
  const Vector<uint8_t> table = decision_table(dropout.rules.seed, dropout.rules.cell_limit);
  Vector<uint8_t> kept(size_t{1} * width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      kept[size_t{1} * y * width + x] = table[table_index(colour_at(source, x, y))];
    }
  }
  const auto is_kept = [&](int x, int y) { return kept[size_t{1} * y * width + x] != 0; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!is_kept(x, y)) continue;
      bool vertical = y < reach || y >= height - reach;
      for (int k = 1; k < reach && !vertical; ++k) {
        vertical = (y - k >= 0 && is_kept(x, y - k)) || (y + k < height && is_kept(x, y + k));
      }
      if (!vertical) continue;
      bool horizontal = x < reach || x >= width - reach;
      for (int k = 1; k < reach && !horizontal; ++k) {
        horizontal = (x - k >= 0 && is_kept(x - k, y)) || (x + k < width && is_kept(x + k, y));
      }
      if (horizontal) set_black(dropout.content.row(y), x);
    }
  }
}

// The content takes in the neighbours of its pixels that the looser table keeps.
void grow_content(Dropout& dropout) {
  const Image grown_from = image_create_copy(dropout.content);
  const Vector<uint8_t> table = decision_table(dropout.rules.grown, dropout.rules.cell_limit);
  for (int y = 1; y < grown_from.height() - 1; ++y) {
    for (int x = 1; x < grown_from.width() - 1; ++x) {
      if (!is_black(grown_from.row(y), x)) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (!is_white(grown_from.row(y + dy), x + dx)) continue;
          if (table[table_index(colour_at(dropout.source, x + dx, y + dy))]) {
            set_black(dropout.content.row(y + dy), x + dx);
          }
        }
      }
    }
  }
}

// White everywhere but on the content, which keeps the source's colours.
void paint_content(const Dropout& dropout, MutableImageView output) {
  const ImageView source = dropout.source;
  const int channels = source.channels();
  const int copied = source.is_gray() ? 1 : 3;
  for (int y = 0; y < source.height(); ++y) {
    uint8_t* out = output.row(y);
    std::fill_n(out, source.width() * channels, kWhite);
    const uint8_t* in = source.row(y);
    for (int x = 0; x < source.width(); ++x) {
      if (is_black(dropout.content.row(y), x)) {
        std::copy_n(in + x * channels, copied, out + x * channels);
      }
    }
  }
}

}  // namespace

Status color_dropout_image(const color_dropout_settings_type& settings, ImageView source,
                           MutableImageView output) {
  EQPX_TRY(check_image(source));
  if (source.bits() < 8) return image_copy_pixels(source, output);
  const Rgb drop =
      find_drop_color(source, source.x_dpi() * settings.step_inside / 300, settings.cluster_dist);
  Dropout dropout{.source = source,
                  .rules = dropout_rules(drop, settings.slider_percent),
                  .content = make_image(source.format().as_bitonal(), 0xFF)};
  seed_content(dropout);
  EQPX_TRY(despeckle_bitonal(dropout.content, source.x_dpi() / 100));
  grow_content(dropout);
  paint_content(dropout, output);
  return Status::kOk;
}

Status CColrDrp_ProcessProc(const ModuleContext& context) {
  if (!switch_is_on(context.store, context.results(), "CColrDrp.Enable")) return Status::kOk;
  Image* image = module_get_image(context);
  if (!image || image->bits() <= 1) return Status::kOk;
  color_dropout_settings_type settings;
  EQPX_TRY(CColrDrp_LoadSettings(context.store, context.results(), settings));
  const Image source = image_create_copy(*image);
  EQPX_TRY(color_dropout_image(settings, source, *image));
  context.store.set_int(context.results(), "CColrDrp.Done.Bool", 1);
  return Status::kOk;
}

}  // namespace eqpx
