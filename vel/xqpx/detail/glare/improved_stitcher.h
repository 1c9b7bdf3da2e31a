// Registers the second shot onto the first coarsely by features, then finely by optical flow on a
// grid, and takes the second's pixels wherever the first is at least 25 grey levels brighter
// inside the document: the result is in the first shot's frame.
#pragma once

#include "vel/xqpx/detail/glare/stitcher.h"

namespace tavex::vel::xqpx::detail {

class PixelByPixelComparisonImprovedStitcher : public PreImageStitcher {
 public:
  StitcherResult stitchData(StitcherData& first, StitcherData& second) override;
  void processtoStitcherData(std::vector<ImageData>& images,
                             std::vector<StitcherData>& data) override;
  // The corners are the bounds', rounded, when none of their coordinates is 0.
  void imagetoStitcherData(ImageData& image, StitcherData& data);
};

}  // namespace tavex::vel::xqpx::detail
