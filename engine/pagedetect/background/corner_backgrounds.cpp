#include "engine/pagedetect/background/corner_backgrounds.h"

#include <cstdlib>

#include "engine/imaging/pixel_rows.h"
#include "engine/pagedetect/background/error_limit.h"
#include "engine/pagedetect/frame/pixel_settings.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kVotePointsPerInch = 20;

struct Corner {
  Rect patch;
  Rect vote_region;
  BackgroundSamples samples;
  BackgroundModel model;  // Its ranges are learnt only for a vote.
  int error_limit = 0;
  int votes = 0;
};

using Corners = Vector<Corner*>;
using Statistic = int bkg_stats_type::*;

// A box of that size in one corner of `area`: top-left, top-right, bottom-left, bottom-right.
Rect box_in_corner(const Rect& area, int corner, int width, int height) {
  const int left = corner % 2 == 0 ? area.left : area.right - width + 1;
  const int top = corner < 2 ? area.top : area.bottom - height + 1;
  return {left, top, left + width - 1, top + height - 1};
}

Rect window_centres(const Rect& box) {
  return box.widened(-kNeighbourhoodColumnReach, -kNeighbourhoodRowReach);
}

int difference(const Corner& a, const Corner& b, Statistic statistic) {
  int largest = 0;
  for (int c = 0; c < count_of(a.model); ++c) {
    largest = std::max(largest, std::abs(a.model[c].*statistic - b.model[c].*statistic));
  }
  return largest;
}

struct Disagreement {
  int size = -1;
  Corner* first = nullptr;
  Corner* second = nullptr;
};

Disagreement largest_disagreement(const Corners& corners, Statistic statistic,
                                  const Corner* without = nullptr) {
  Disagreement largest;
  for (int i = 0; i < count_of(corners); ++i) {
    for (int j = i + 1; j < count_of(corners); ++j) {
      if (corners[i] == without || corners[j] == without) continue;
      const int size = difference(*corners[i], *corners[j], statistic);
      if (size > largest.size) largest = {size, corners[i], corners[j]};
    }
  }
  return largest;
}

int total_spread(const Corner& corner) {
  int total = 0;
  for (const bkg_stats_type& channel : corner.model) total += std::abs(channel.sample_spread);
  return total;
}

// Of the pair that differs most, drops the one without which the rest agree better.
void drop_disagreeing_corners(Statistic statistic, int limit, Corners& corners) {
  while (corners.size() >= 2) {
    const Disagreement worst = largest_disagreement(corners, statistic);
    if (worst.size <= limit) return;
    const bool drop_first = corners.size() == 2
                                ? total_spread(*worst.first) > total_spread(*worst.second)
                                : largest_disagreement(corners, statistic, worst.first).size <
                                      largest_disagreement(corners, statistic, worst.second).size;
    std::erase(corners, drop_first ? worst.first : worst.second);
  }
}

class CornerClassifier {
 public:
  CornerClassifier(ImageView image, int patch_size, const page_detect_settings_type& settings)
      : image_(image), patch_size_(patch_size), settings_(settings), corners_(4) {}

  CornerBackgrounds classify() {
    for (int i = 0; i < count_of(corners_); ++i) sample_corner(i);

    Corners plausible = uniform_corners(settings_.max_corner_sigma1);
    if (plausible.empty()) plausible = uniform_corners(settings_.max_corner_sigma2);
    std::erase_if(plausible, [&](const Corner* corner) { return !within_thresholds(*corner); });

    Corners accepted = consensus_of(plausible);
    if (accepted.size() < plausible.size()) {
      learn_models(plausible);
      for (const Corner* corner : plausible) cast_votes(*corner, plausible);
      drop_page_corners(plausible);
      accepted = consensus_of(plausible);
    }
    return merged(accepted);
  }

 private:
  void sample_corner(int index) {
    const Rect area = area_inside_offsets(image_, settings_);
    Corner& corner = corners_[index];
    corner.patch = box_in_corner(area, index, patch_size_, patch_size_).clipped_to(image_.bounds());
    const Rect square_inch =
        box_in_corner(area, index, std::min(image_.x_dpi(), kFarBeyondAnyImage),
                      std::min(image_.y_dpi(), kFarBeyondAnyImage));
    corner.vote_region = square_inch.clipped_to(window_centres(area));
    for (int y = corner.patch.top; y <= corner.patch.bottom; ++y) {
      for (int x = corner.patch.left; x <= corner.patch.right; ++x) {
        add_bkg_sample_pixel(image_, x, y, settings_.max_bkg_gray_diff, corner.samples);
      }
    }
    for (int c = 0; c < measured_channels(image_); ++c) {
      bkg_histogram_median_and_spread(corner.samples.histograms[c], corner.samples.count,
                                      corner.model[c]);
    }
  }

  Corners uniform_corners(int max_spread) {
    const double too_few = 1.0 * settings_.min_corner_perc * patch_size_ * patch_size_ / 100;
    Corners uniform;
    for (Corner& corner : corners_) {
      const auto is_even = [&](const bkg_stats_type& c) { return c.sample_spread <= max_spread; };
      if (corner.samples.count > truncate(too_few) && std::ranges::all_of(corner.model, is_even)) {
        uniform.push_back(&corner);
      }
    }
    return uniform;
  }

  bool within_thresholds(const Corner& corner) const {
    const auto dark = imaging::pixel_bytes(settings_.thresholds_in_use().dark);
    const auto bright = imaging::pixel_bytes(settings_.thresholds_in_use().bright);
    for (int c = 0; c < measured_channels(image_); ++c) {
      if (corner.model[c].median < dark[c] || corner.model[c].median > bright[c]) return false;
    }
    return true;
  }

  Corners consensus_of(Corners corners) const {
    drop_disagreeing_corners(&bkg_stats_type::median, settings_.max_median_diff, corners);
    drop_disagreeing_corners(&bkg_stats_type::sample_spread, settings_.max_sigma_diff, corners);
    return corners;
  }

  bool agree(const Corner& a, const Corner& b) const {
    return &a == &b ||
           (difference(a, b, &bkg_stats_type::median) <= settings_.max_median_diff &&
            difference(a, b, &bkg_stats_type::sample_spread) <= settings_.max_sigma_diff);
  }

  void learn_models(const Corners& corners) const {
    for (Corner* corner : corners) {
      for (const Corner* alike : corners) {
        if (agree(*corner, *alike)) learn_patch_ranges(image_, alike->patch, corner->model);
      }
      corner->error_limit = bkg_error_sum_limit(settings_.thresholds_in_use().white, corner->model,
                                                image_.bits(), settings_);
    }
  }

  bool looks_like(const Corner& corner, int x, int y) const {
    return is_background_neighbourhood(image_, x, y, corner.model,
                                       {settings_.bright_window, corner.error_limit, {}});
  }

  // Where a corner's surroundings stop looking like it, they vote for the corners that they match.
  void cast_votes(const Corner& voter, const Corners& corners) const {
    const int x_step = std::max(1, image_.x_dpi() / kVotePointsPerInch);
    const int y_step = std::max(1, image_.y_dpi() / kVotePointsPerInch);
    const Rect& region = voter.vote_region;
    for (int y = region.top; y <= region.bottom; y += y_step) {
      for (int x = region.left; x <= region.right; x += x_step) {
        if (!neighbourhood_centres(image_).contains(x, y) || looks_like(voter, x, y)) continue;
        for (Corner* rival : corners) {
          if (!agree(voter, *rival) && looks_like(*rival, x, y)) ++rival->votes;
        }
      }
    }
  }

  // What turns up just inside the other corners is the page.
  void drop_page_corners(Corners& corners) const {
    const Corner& winner = **std::ranges::max_element(corners, {}, &Corner::votes);
    if (winner.votes <= settings_.min_bkg_votes) return;
    int runner_up = -1;
    for (const Corner* rival : corners) {
      if (!agree(winner, *rival) && rival->votes <= settings_.min_bkg_votes) {
        runner_up = std::max(runner_up, rival->votes);
      }
    }
    if (runner_up < 0 || winner.votes - runner_up <= settings_.min_bkg_vote_diff) return;
    std::erase_if(corners, [&](const Corner* corner) { return agree(winner, *corner); });
  }

  CornerBackgrounds merged(const Corners& accepted) const {
    CornerBackgrounds result;
    for (const Corner& corner : corners_) result.any_gray_sample |= corner.samples.count > 0;
    for (const Corner* corner : accepted) {
      result.patches.push_back(corner->patch);
      result.samples.count += corner->samples.count;
      for (int c = 0; c < measured_channels(image_); ++c) {
        auto& sum = result.samples.histograms[c];
        std::ranges::transform(sum, corner->samples.histograms[c], sum.begin(), std::plus());
      }
    }
    return result;
  }

  ImageView image_;
  int patch_size_;
  const page_detect_settings_type& settings_;
  Vector<Corner> corners_;
};

}  // namespace

CornerBackgrounds classify_corner_backgrounds(ImageView image, int patch_size,
                                              const page_detect_settings_type& settings) {
  return CornerClassifier(image, patch_size, settings).classify();
}

void learn_patch_ranges(ImageView image, const Rect& patch, BackgroundModel& model) {
  const Rect centres = window_centres(patch);
  for (int y = centres.top; y <= centres.bottom; ++y) {
    for (int x = centres.left; x <= centres.right; ++x) update_bkg_stat_ranges(image, x, y, model);
  }
}

}  // namespace eqpx::pagedetect
