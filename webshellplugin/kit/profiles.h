// The capture kit's image profiles: how a picture is to be processed. They are property
// holders; the kit's factory makes them with its defaults.
#pragma once

#include <optional>
#include <string>

#include "webshellplugin/kit/geometry.h"

namespace webshell::kit {

class tvxQAFImageProfile {
 public:
  virtual ~tvxQAFImageProfile() = default;
};

class tvxQAFBasicSettingsProfile : public tvxQAFImageProfile {
 public:
  float inputDocLongEdge = 0;   // inches
  float inputDocShortEdge = 0;  // inches
  int doRotate = 0;             // a `Rotation`
  bool doDeskew = false;
  int doCrop = 0;  // a `ProfileCropping`
  int outputDPI = 0;
  int outputBitDepth = 0;  // 1, 8 or 24
  tvxQAFTetragon croppingTetragon;
};

class tvxQAFImagePerfectionProfile : public tvxQAFImageProfile {
 public:
  std::optional<std::string> name;
  std::optional<std::string> ipOperations;  // an image-processing operations string
  std::optional<std::string> ipOperationsFilePath;
  bool useMRZPassportDetection = false;
  bool useTargetFrameCrop = false;
};

}  // namespace webshell::kit
