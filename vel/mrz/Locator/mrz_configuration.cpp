/*
 * Reads the settings in two passes over tables that pair a key's suffix with the member it fills.
 */
#include "vel/mrz/Locator/mrz_configuration.h"

#include "vel/configuration/keys.h"

namespace tavex::vel::mrz {
namespace {

using configuration::Key;

constexpr Key<MRZConfiguration> kKeys[] = {
    {L".StandardSizeID", &MRZConfiguration::StandardSizeID},
    {L".MinMRZContrast", &MRZConfiguration::MinMRZContrast},
};

// Only a zone of no standard size describes its document.
constexpr Key<MRZConfiguration> kFreeSizeKeys[] = {
    {L".MRZHeightRegion", &MRZConfiguration::MRZHeightRegion},
    {L".DocumentHeight", &MRZConfiguration::DocumentHeight},
    {L".DocumentWidth", &MRZConfiguration::DocumentWidth},
    {L".NumberLines", &MRZConfiguration::NumberLines},
};

}  // namespace

void MRZConfiguration::load(const configuration::Configuration& configuration,
                            const std::wstring& prefix) {
  configuration::readKeys(configuration, prefix, kKeys, *this);
  // Must follow the first pass, which sets the id tested here. With a standard id the remaining
  // four keys may be absent, and their members keep their former values.
  if (!isStandardSize(StandardSizeID)) {
    configuration::readKeys(configuration, prefix, kFreeSizeKeys, *this);
  }
}

}  // namespace tavex::vel::mrz
