// Registers the first shot onto the second and takes the first's pixels wherever the second is
// brighter inside the document: the result is in the second shot's frame.
#pragma once

#include "vel/xqpx/detail/glare/stitcher.h"

namespace tavex::vel::xqpx::detail {

class PixelByPixelComparisonStitcher : public PreImageStitcher {
 public:
  StitcherResult stitchData(StitcherData& first, StitcherData& second) override;
  void processtoStitcherData(std::vector<ImageData>& images,
                             std::vector<StitcherData>& data) override;
  // The corners are always the bounds', rounded.
  void imagetoStitcherData(ImageData& image, StitcherData& data);
};

}  // namespace tavex::vel::xqpx::detail
