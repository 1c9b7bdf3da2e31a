// The zones that the quick extractor knows.
#pragma once

#include "vel/validation/mrz/quick/validator_configuration_builder.h"

namespace tavex::jnx::quick_extractor::layouts {

// Of ICAO 9303.
ValidatorConfigurationBuilder td1();
ValidatorConfigurationBuilder td2();
ValidatorConfigurationBuilder td3();
ValidatorConfigurationBuilder smallVisa();  // MRV-B, which has no composite check digit.

// Two lines of 36 characters.
ValidatorConfigurationBuilder frenchIdCard();

// One line of 30 characters.
ValidatorConfigurationBuilder frenchLicence();
ValidatorConfigurationBuilder dutchLicence();
ValidatorConfigurationBuilder otherLicence();

}  // namespace tavex::jnx::quick_extractor::layouts
