/*
 * Looks inwards from an edge for a jump in brightness, which marks the end of a shadow, and moves
 * the edge to just before it. Levels are compared as sums over blocks of 3 by 3 pixels, one
 * channel at a time, and the channel with the shortest shadow decides.
 */
#include "engine/pagedetect/scan/shadow_edges.h"

#include "engine/core/side_intersection.h"
#include "engine/pagedetect/side_frame.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kBlockSide = 3;
constexpr int64_t kBlockPixels = kBlockSide * kBlockSide;

// A shadow is darker than the background; after more brighter blocks than this there is none.
constexpr int kMaxBrighterBlocks = 2;

struct ShadowProbe {
  ImageView image;
  Side side;
  int line;
  int edge;
  int step;
  int depth;
  int64_t dark_jump;  // In block sums.
  int64_t bright_jump;
  bool stops_at_dark_jump;

  // Reads one pixel around the centre in each direction without a bounds check, so the caller must
  // leave room for it.
  int block_sum(int channel, int distance) const {
    const Point centre = point_at<Point>(side, line, edge + inward(side) * distance);
    const int pitch = image.channels();
    int sum = 0;
    for (int y = centre.y - 1; y <= centre.y + 1; ++y) {
      const uint8_t* level = image.pixel(centre.x, y) + channel;
      sum += level[-pitch] + level[0] + level[pitch];
    }
    return sum;
  }

  // The distance from the edge to the last block before the brightness jumps; 0 if it does not.
  int shadow_width(int channel) const {
    // The block just outside the edge stands for the background and is the first value of the
    // darkest level.
    const int outside = block_sum(channel, -step);
    int darkest = outside;
    int brighter_blocks = 0;
    for (int distance = step; distance < depth; distance += step) {
      const int sum = block_sum(channel, distance);
      if (stops_at_dark_jump && sum < darkest - dark_jump) return distance - step;
      // A bright jump is measured from the darkest block so far, not from the background. With
      // shadow_diff at 10 the jump is 90, so after a darkest sum of 900 a sum of 1000 ends the
      // shadow.
      if (sum < darkest) {
        darkest = sum;
      } else if (sum > darkest + bright_jump) {
        return distance - step;
      } else if (sum > outside && ++brighter_blocks > kMaxBrighterBlocks) {
        break;
      }
    }
    return 0;
  }
};

}  // namespace

int correct_shadow_edge(ImageView image, const page_detect_settings_type& settings, Side side,
                        int line, int edge) {
  const int extent = image.extent(axis_across(side));
  // Steps of at least three pixels keep neighbouring blocks from overlapping, and the inner
  // maximum keeps the clamp's bounds in order for tiny images.
  const int step = std::clamp(settings.shadow_step, kBlockSide, std::max(extent, kBlockSide));
  const int depth = pixels_from_200ths(settings.shadow_dist, image.y_dpi());
  const int room_outside = is_near(side) ? edge : extent - edge;
  const int room_inside = extent - room_outside;
  if (image.is_bitonal() || edge < 0 || depth <= step) return edge;
  // Guarantees that the outside block and the deepest inside block, each with its border of one
  // pixel, lie within the image.
  if (room_outside <= step + 1 || room_inside <= step + depth) return edge;

  const ShadowProbe probe = {.image = image,
                             .side = side,
                             .line = line,
                             .edge = edge,
                             .step = step,
                             .depth = depth,
                             .dark_jump = kBlockPixels * settings.shadow_dark_jump_thr,
                             .bright_jump = kBlockPixels * settings.shadow_diff,
                             .stops_at_dark_jump = !legacy_scaling_mode()};
  // One channel without a shadow gives 0 and ends the loop with the edge unmoved. With a step of 4
  // and a jump at distance 12 the width is 8, so a left edge at 100 becomes 108 and a right edge
  // at 900 becomes 892.
  int width = depth;
  for (int c = 0; c < measured_channels(image) && width > 0; ++c) {
    width = std::min(width, probe.shadow_width(c));
  }
  return edge + inward(side) * width;
}

}  // namespace eqpx::pagedetect
