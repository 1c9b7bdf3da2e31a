// Page-detection settings as an empty store gives them.
#pragma once

#include <gtest/gtest.h>

#include "engine/records/settings/page_detect_settings.h"
#include "tests/engine/support/images.h"

namespace eqpx {

inline page_detect_settings_type default_settings(ImageView image) {
  SettingsStore store;
  page_detect_settings_type settings;
  EXPECT_OK(CSkwDet_LoadSettings(store, PageSide::kFront, image.format(), nullptr, settings));
  return settings;
}

}  // namespace eqpx
