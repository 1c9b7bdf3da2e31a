// The settings of the band locator. Each is read from the key of its name under the prefix.
#pragma once

#include <string>

#include "vel/configuration/configuration.h"
#include "vel/mrz/standard_size.h"

namespace tavex::vel::mrz {

struct MRZConfiguration {
  // A missing key throws; the settings read before it keep their new values.
  void load(const configuration::Configuration& configuration, const std::wstring& prefix);

  // The custom size takes no part.
  bool operator==(const MRZConfiguration& other) const {
    return MinMRZContrast == other.MinMRZContrast && StandardSizeID == other.StandardSizeID;
  }

  float MinMRZContrast = 0.25f;  // Of the lead box, as a share of the whole gray range.
  int StandardSizeID = TD1;

  // Read only with an id that is no StandardSize.
  float DocumentWidth = 0;  // Millimetres.
  float DocumentHeight = 0;
  float MRZHeightRegion = 0.5f;  // The share of the height, from the bottom, that holds the lines.
  int NumberLines = 0;
};

}  // namespace tavex::vel::mrz
