// The capture kit's chip reader for electronic passports and ID cards: reads the chip with the
// document's access data and verifies its document security object against a master list of
// certificates. Handlers are called once, on a kit thread, with the kit's error code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/platform/image.h"

namespace webshell::kit {

struct TVXNFCTagParameters {
  std::optional<std::string> idNumber, dateOfBirth, expirationDate;
};

struct TVXMRZResult {
  std::optional<std::string> mrz, documentCode, issuingStateCode, documentNumber, personalNumber,
      gender, givenNames, surname, nationalityCode, dateOfBirth, dateOfExpiry;
};

struct TVXTagData {
  TVXMRZResult mrzResult;
  std::optional<platform::PlatformImage> faceImage;
  std::optional<std::vector<std::uint8_t>> documentSecurityObject;
};

class TVXNFCTagReader {
 public:
  using ReadHandler = std::function<void(std::shared_ptr<const TVXTagData> tag, int errorCode)>;
  using VerifyHandler = std::function<void(bool certificateValid, int errorCode)>;
  virtual ~TVXNFCTagReader() = default;
  virtual void readTagWithParameters(std::shared_ptr<const TVXNFCTagParameters> parameters,
                                     ReadHandler handler) = 0;
  // `masterListUrl` is a "file://" URL.
  virtual void verifyDocumentSecurityObject(std::vector<std::uint8_t> documentSecurityObject,
                                            const std::string& masterListUrl,
                                            VerifyHandler handler) = 0;
};

}  // namespace webshell::kit
