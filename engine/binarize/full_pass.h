// The automatic binarisation of one image at one resolution.
#pragma once

#include "engine/binarize/channel.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx::binarization {

inline GrayWeights gray_weights(const binarize_settings_type& settings) {
  return {settings.wei_blue_to_gray, settings.wei_green_to_gray, settings.wei_red_to_gray};
}

// Call mark_edges, then compose if the picture itself is wanted.
class FullPass {
 public:
  // Those of `levels` that are automatic are filled in as they are chosen.
  FullPass(BinarizerSettings& settings, const PageArea& page, binarize_result_type& levels)
      : settings_(settings), area_(page), levels_(levels) {}

  // `source` is gray or colour, and must last as long as this pass.
  Status mark_edges(ImageView source);

  // A Mark for each pixel.
  ImageView marks() const { return edges_.marks; }

  // Replaces `output` by the cleaned 1-bit image.
  Status compose(Image& output);

 private:
  void choose_area(ImageView source);
  Status mark_color_edges(ImageView source, Image& merged);
  Status restore_small_text(MutableImageView output) const;

  BinarizerSettings& settings_;
  PageArea area_;
  binarize_result_type& levels_;
  Image gray_;  // Of a colour source.
  ChannelEdges edges_;
};

}  // namespace eqpx::binarization
