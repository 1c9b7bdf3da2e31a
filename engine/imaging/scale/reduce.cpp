// The reductions of fixed_ratio.h.
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/scale/scaled_image.h"

namespace eqpx {
namespace {

using imaging::Constant;

// With the factor as a Constant the sums fit 16 bits and the division becomes a multiplication.
template <int kChannels, class Factor>
void average_whole_blocks(ImageView source, Factor factor, MutableImageView reduced) {
  // A factor passed as a Constant gets the narrow types. The largest used is 6, where a block sums
  // to at most 36 * 255 + 18 = 9198. A plain int factor has no such limit and gets the wide ones.
  constexpr bool kSmall = !std::is_same_v<Factor, int>;
  using ColumnSum = std::conditional_t<kSmall, uint16_t, uint32_t>;
  using BlockSum = std::conditional_t<kSmall, uint16_t, uint64_t>;
  const BlockSum area = static_cast<BlockSum>(factor) * factor;
  const int width = source.width() / factor;
  // Covers whole blocks only; average_blocks sees to the columns and rows left over.
  const int count = width * factor * kChannels;
  Vector<ColumnSum> column_sums(count);
  ColumnSum* __restrict sums = column_sums.data();

  for (int y = 0; y < source.height() / factor; ++y) {
    const uint8_t* first = source.row(y * factor);
    // Two rows are read without a test, so the factor must be at least 2. reduce_image deals with
    // 1 and refuses anything less.
    const uint8_t* second = source.row(y * factor + 1);
    // Assigning rather than adding starts the sums afresh for each row of blocks.
    for (int i = 0; i < count; ++i) sums[i] = first[i] + second[i];
    for (int k = 2; k < factor; ++k) {
      const uint8_t* row = source.row(y * factor + k);
      for (int i = 0; i < count; ++i) sums[i] += row[i];
    }
    uint8_t* __restrict out = reduced.row(y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < kChannels; ++c) {
        // Starting at half the area rounds to the nearest. The values 1, 1, 2 and 2 sum to 6, and
        // (6 + 2) / 4 gives 2.
        BlockSum sum = area / 2;
        for (int k = 0; k < factor; ++k) sum += sums[(x * factor + k) * kChannels + c];
        out[x * kChannels + c] = static_cast<uint8_t>(sum / area);
      }
    }
  }
}

// Must name the same factors as the cases in average_blocks, because average_partial_block rounds
// its corner by this answer.
bool has_own_path(int factor) { return factor == 2 || factor == 3 || factor == 4 || factor == 6; }

// Averages just the pixels that exist in a block cut off by the right or bottom edge. With 10
// columns and factor 4, block 2 starts at column 8 and is 2 wide. The count cannot be 0, since a
// partial block is added only where a remainder exists.
void average_partial_block(ImageView source, int factor, Point at, MutableImageView reduced) {
  const int left = at.x * factor;
  const int top = at.y * factor;
  const int width = std::min(factor, source.width() - left);
  const int height = std::min(factor, source.height() - top);
  const int64_t count = int64_t{width} * height;
  // Halving truncates here, and so does the colour corner of the uncommon factors.
  const bool colour_corner = width < factor && height < factor && source.channels() > 1;
  const bool truncates = factor == 2 || (colour_corner && !has_own_path(factor));
  for (int c = 0; c < source.channels(); ++c) {
    // Two pixels of 10 and 11 give 21 / 2 = 10 when truncating and (21 + 1) / 2 = 11 when
    // rounding.
    int64_t sum = truncates ? 0 : count / 2;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) sum += source.pixel(x, y)[c];
    }
    reduced.pixel(at.x, at.y)[c] = static_cast<uint8_t>(sum / count);
  }
}

template <int kChannels>
void average_blocks(ImageView source, int factor, MutableImageView reduced) {
  // The switch turns a factor known at run time into a type, so that average_whole_blocks is
  // compiled separately for each common factor.
  const auto average = [&](auto n) { average_whole_blocks<kChannels>(source, n, reduced); };
  switch (factor) {
    case 2:
      average(Constant<2>());
      break;
    case 3:
      average(Constant<3>());
      break;
    case 4:
      average(Constant<4>());
      break;
    case 6:
      average(Constant<6>());
      break;
    default:
      average(factor);
  }
  for (int y = 0; y < reduced.height(); ++y) {
    // Beside whole rows of blocks just the last column is partial, while in a bottom row of
    // partial height each block is. If partial blocks are dropped, neither loop finds anything to
    // do.
    const int first_partial = y < source.height() / factor ? source.width() / factor : 0;
    for (int x = first_partial; x < reduced.width(); ++x) {
      average_partial_block(source, factor, {x, y}, reduced);
    }
  }
}

// Makes each block of kBlock x kBlock one pixel smaller in both directions. New pixel i covers
// kBlock - 1 - i parts of old pixel i and i + 1 parts of the next.
template <int kBlock, int kChannels>
void shrink_blocks_by_one(ImageView source, MutableImageView reduced) {
  constexpr int kNewBlock = kBlock - 1;
  const int blocks = reduced.width() / kNewBlock;
  const int count = blocks * kBlock * kChannels;
  Vector<uint16_t> mixed_rows(count);
  uint16_t* __restrict mixed = mixed_rows.data();
  for (int y = 0; y < reduced.height(); ++y) {
    const int phase = y % kNewBlock;
    const uint8_t* upper = source.row(y / kNewBlock * kBlock + phase);
    const uint8_t* lower = source.row(y / kNewBlock * kBlock + phase + 1);
    for (int i = 0; i < count; ++i) {
      // The weights add up to kBlock. For blocks of 4 they are 3 and 1, then 2 and 2, then 1 and
      // 3, and the sum is at most 4 * 255 = 1020. The division waits until the columns are mixed
      // too, so that truncation happens once.
      mixed[i] = static_cast<uint16_t>((kNewBlock - phase) * upper[i] + (phase + 1) * lower[i]);
    }
    uint8_t* __restrict out = reduced.row(y);
    for (int block = 0; block < blocks; ++block) {
      for (int x = 0; x < kNewBlock; ++x) {
        // x + 1 is at most kBlock - 1, so the neighbour mixed in below belongs to the same block.
        const uint16_t* in = mixed + (block * kBlock + x) * kChannels;
        for (int c = 0; c < kChannels; ++c) {
          const unsigned sum = (kNewBlock - x) * in[c] + (x + 1) * in[c + kChannels];
          out[(block * kNewBlock + x) * kChannels + c] = static_cast<uint8_t>(sum / square(kBlock));
        }
      }
    }
  }
}

template <int kBlock>
Status shrink_by_one_in(ImageView source, Image& result) {
  // The resolutions come from the plain ratio, but the size counts whole blocks. Ten columns at
  // 3/4 would truncate to 7, while two blocks of 4 give 6.
  const ImageFormat format =
      imaging::format_times(source, kBlock - 1, kBlock)
          .sized(source.width() / kBlock * (kBlock - 1), source.height() / kBlock * (kBlock - 1));
  return imaging::build_scaled(source, format, result, [&](MutableImageView image, auto channels) {
    shrink_blocks_by_one<kBlock, channels>(source, image);
  });
}

}  // namespace

Status reduce_image(ImageView source, int factor, Image& result, PartialBlocks partial) {
  if (factor == 1) return imaging::copy_into(source, result);
  if (factor < 1) return return_error(Status::kImageParam);
  ImageFormat format = imaging::format_times(source, 1, factor);
  if (partial == PartialBlocks::kKeep) {
    // Each comparison adds one when there is a remainder: 10 columns at factor 4 become 2 + 1 = 3.
    format.width += source.width() % factor != 0;
    format.height += source.height() % factor != 0;
  }
  return imaging::build_scaled(source, format, result, [&](MutableImageView image, auto channels) {
    average_blocks<channels>(source, factor, image);
  });
}

Status scale_image_3_4(ImageView source, Image& result) {
  return shrink_by_one_in<4>(source, result);
}

Status scale_image_2_3(ImageView source, Image& result) {
  return shrink_by_one_in<3>(source, result);
}

}  // namespace eqpx
