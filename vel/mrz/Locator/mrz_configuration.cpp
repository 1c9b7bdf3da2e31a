#include "vel/mrz/Locator/mrz_configuration.h"

namespace tavex::vel::mrz {

void MRZConfiguration::load(const configuration::Configuration& configuration,
                            const std::wstring& prefix) {
  StandardSizeID = configuration.getIntValue(prefix + L".StandardSizeID");
  MinMRZContrast = configuration.getFloatValue(prefix + L".MinMRZContrast");
  if (isStandardSize(StandardSizeID)) return;

  MRZHeightRegion = configuration.getFloatValue(prefix + L".MRZHeightRegion");
  DocumentHeight = configuration.getFloatValue(prefix + L".DocumentHeight");
  DocumentWidth = configuration.getFloatValue(prefix + L".DocumentWidth");
  NumberLines = configuration.getIntValue(prefix + L".NumberLines");
}

}  // namespace tavex::vel::mrz
