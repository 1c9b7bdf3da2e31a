// The page-detection result of a side as the store carries it, in the side's settings bag.

#pragma once

#include <optional>

#include "engine/core/settings_store.h"
#include "engine/records/page_result.h"

namespace eqpx {

// Also stores the page's corners in a scanner's units, for which it needs the image's resolution,
// and the document's size among the defaults, where both sides share it.
void CSkwDet_SavePageDetectResults(SettingsStore& store, Bag bag, const ImageFormat& image,
                                   const page_detect_result_type& result);

// Until a result is stored, the page is the pre-crop region or else the whole image.
page_detect_result_type CSkwDet_LoadResults(const SettingsStore& store, Bag bag,
                                            const ImageFormat& image);

// The region that text is confined to, if "CSkewDetect.use_snippet_roi" is 1.
std::optional<tetragon_type> load_snippet_roi(const SettingsStore& store, Bag bag);

}  // namespace eqpx
