/*
 * Marks the blocks of an image that look like halftone, one mask pixel to a block. Blocks are
 * scored by their steep rises, and two thresholds give a weak and a strong mask. Large strong
 * regions then act as seeds: a weak region survives when it holds part of one. The result is
 * joined up and freed of small islands and holes. The caller's mask serves as the strong one and
 * is changed in place from step to step.
 */
#include "engine/imaging/filter/halftone_mask.h"

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx::imaging {
namespace {

constexpr int kMaxFlatRange = 20;  // Gray levels.
constexpr int kMaxGentleStep = 12;
constexpr int kWeakSteps = 15;  // In one block.
constexpr int kStrongSteps = 25;
// A strong region has to be at least this wide or this high to act as a seed.
constexpr int kMinSeedBlocks = 4;

// The neighbouring pairs of a block that rise steeply through the middle of some channel's range.
template <int kChannels>
int count_rising_steps(ImageView source, Point corner) {
  constexpr int kColors = std::min(kChannels, 3);
  constexpr int kPixels = kHalftoneBlock * kHalftoneBlock;
  // Followed by a row of zeros, to which nothing rises.
  std::array<std::array<uint8_t, kPixels + kHalftoneBlock>, kColors> planes{};
  for (int y = 0; y < kHalftoneBlock; ++y) {
    const uint8_t* row = source.row(corner.y + y) + corner.x * kChannels;
    for (int c = 0; c < kColors; ++c) {
      for (int x = 0; x < kHalftoneBlock; ++x) {
        planes[c][y * kHalftoneBlock + x] = row[x * kChannels + c];
      }
    }
  }
  std::array<int, kColors> middle;
  bool flat = true;
  for (int c = 0; c < kColors; ++c) {
    uint8_t low = kWhite;
    uint8_t high = kBlack;
    for (int i = 0; i < kPixels; ++i) {
      low = planes[c][i] < low ? planes[c][i] : low;
      high = planes[c][i] > high ? planes[c][i] : high;
    }
    middle[c] = (low + high) / 2;
    flat &= high - low <= kMaxFlatRange;
  }
  if (flat) return 0;

  // With levels from 40 to 200 the middle is 120: the pair 110 to 130 counts, 115 to 125 rises too
  // little, and 130 to 110 falls. A pair counts once, however many channels rise.
  const auto rises = [&](int from, int to) {
    int any = 0;
    for (int c = 0; c < kColors; ++c) {
      const int first = planes[c][from];
      const int second = planes[c][to];
      const int level = middle[c];
      any |= (first <= level) & (second > level) & (second - first > kMaxGentleStep);
    }
    return any;
  };
  int steps = 0;
  for (int i = 0; i < kPixels; ++i) {
    const bool ends_row = i % kHalftoneBlock == kHalftoneBlock - 1;
    // Pairs each pixel with the one to its right and the one below. At the end of a row, i + 1 is
    // not a neighbour but the start of the next row, so that pair is masked out.
    steps += (rises(i, i + 1) & !ends_row) + rises(i, i + kHalftoneBlock);
  }
  return steps;
}

// The last row and column of blocks are never marked.
void mark_edge_blocks(ImageView source, MutableImageView strong, MutableImageView weak) {
  const auto count = with_channels(source, [](auto size) { return &count_rising_steps<size>; });
  // Block counts are rounded up, so a last block may reach past the source, while counting reads
  // whole blocks.
  for (int y = 0; y < strong.height() - 1; ++y) {
    for (int x = 0; x < strong.width() - 1; ++x) {
      const int steps = count(source, {x * kHalftoneBlock, y * kHalftoneBlock});
      // Strong blocks are marked here as well, so each seed lies within a weak region.
      if (steps >= kWeakSteps) set_black(weak.row(y), x);
      if (steps >= kStrongSteps) set_black(strong.row(y), x);
    }
  }
}

// Leaves in `strong` the weak regions that hold a large strong one.
Status keep_seeded_regions(MutableImageView strong, MutableImageView weak) {
  const SizeClass too_small{kMinSeedBlocks - 1, kMinSeedBlocks - 1};
  EQPX_TRY(remove_regions_by_size_class(strong, {&too_small, 1}));
  region_list_type regions;
  EQPX_TRY(find_connected_regions(weak, regions));
  for (const region_type& region : regions) {
    const bool seeded = std::ranges::any_of(region.runs, [&](run_type run) {
      return count_black(strong.row(run.row), run.first, run.last) > 0;
    });
    // Painting stays within this weak region, so it cannot seed another.
    if (seeded) bitonal_clear_runs(strong, region.runs);
  }
  return Status::kOk;
}

// Closes the mask, and then drops its islands and holes of under half an inch.
Status grow_edge_block_mask(MutableImageView strong, MutableImageView weak) {
  EQPX_TRY(keep_seeded_regions(strong, weak));
  // Growing twice bridges gaps of up to four blocks; growing the white once takes back one of the
  // two blocks gained outside.
  dilate_black_3x3(strong);
  dilate_black_3x3(strong);
  dilate_white_3x3(strong);
  // The mask's resolution is in blocks per inch, so this is a number of blocks.
  const int half_inch = strong.x_dpi() / 2;
  // Islands go first, so the second search measures the white around them without them.
  for (const RunColor color : {RunColor::kBlack, RunColor::kWhite}) {
    region_list_type regions;
    EQPX_TRY(find_connected_regions(strong, regions, color));
    const auto repaint = color == RunColor::kBlack ? bitonal_set_runs : bitonal_clear_runs;
    for (const region_type& region : regions) {
      // The empty argument is spelled out because default arguments do not apply through a
      // function pointer.
      if (std::max(region.width(), region.height()) < half_inch) repaint(strong, region.runs, {});
    }
  }
  return Status::kOk;
}

}  // namespace

Status find_halftone_blocks(ImageView source, Image& mask) {
  const auto blocks = [](int pixels) { return (pixels + kHalftoneBlock - 1) / kHalftoneBlock; };
  const ImageFormat format =
      source.format()
          .as_bitonal()
          .sized(blocks(source.width()), blocks(source.height()))
          .at_dpi(source.x_dpi() / kHalftoneBlock, source.y_dpi() / kHalftoneBlock);
  EQPX_TRY(image_create(mask, format, kWhite));
  Image weak = make_image(format, kWhite);
  mark_edge_blocks(source, mask, weak);
  return grow_edge_block_mask(mask, weak);
}

}  // namespace eqpx::imaging
