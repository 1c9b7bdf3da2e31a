#include "webshellplugin/bridge/nfc/nfc_reader.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

using Visit = Presence::Visit;

namespace {

using Self = tvxPGNFCReader;

constexpr Method<Self> kMethods[] = {
    {"readTag", &Self::readTag},
    {"verifyDocument", &Self::verifyDocument},
    {"addReadTagListener", &Self::addReadTagListener},
    {"removeReadTagListener", &Self::removeReadTagListener},
    {"addVerifyDocumentListener", &Self::addVerifyDocumentListener},
    {"removeVerifyDocumentListener", &Self::removeVerifyDocumentListener},
};

constexpr double kStrongestJpegCompression = 0;

struct MrzKey {
  std::string_view key;
  std::optional<std::string> kit::TVXMRZResult::*member;
};

constexpr MrzKey kMrzKeys[] = {
    {"mrz", &kit::TVXMRZResult::mrz},
    {"documentCode", &kit::TVXMRZResult::documentCode},
    {"issuingStateCode", &kit::TVXMRZResult::issuingStateCode},
    {"documentNumber", &kit::TVXMRZResult::documentNumber},
    {"personalNumber", &kit::TVXMRZResult::personalNumber},
    {"gender", &kit::TVXMRZResult::gender},
    {"givenNames", &kit::TVXMRZResult::givenNames},
    {"surname", &kit::TVXMRZResult::surname},
    {"nationalityCode", &kit::TVXMRZResult::nationalityCode},
    {"dateOfBirth", &kit::TVXMRZResult::dateOfBirth},
    {"dateOfExpiry", &kit::TVXMRZResult::dateOfExpiry},
};

std::optional<std::string> textEntry(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = stringEntry(dictionary, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

tvxPGNFCReader::tvxPGNFCReader(Services& services)
    : services_(services), tvxNfcTagReader_(services.environment().newNFCTagReader()) {}

bool tvxPGNFCReader::perform(std::string_view method, const host::Command& command) {
  return performFrom<Self>(*this, kMethods, method, command);
}

host::Dictionary tvxPGNFCReader::tagDictionary(const kit::TVXTagData& tag) const {
  host::Dictionary mrz;
  for (const MrzKey& key : kMrzKeys) {
    if (const auto& value = tag.mrzResult.*key.member) mrz.emplace(key.key, *value);
  }
  std::string face;
  if (tag.faceImage && !tag.faceImage->empty()) {
    face = platform::base64Encode(
        services_.platform().codec().encodeJpeg(*tag.faceImage, kStrongestJpegCompression));
  }
  host::Dictionary dictionary{{"mrzResult", std::move(mrz)}, {"faceImage", std::move(face)}};
  if (tag.documentSecurityObject)
    dictionary.emplace("documentSecurityObject",
                       platform::base64Encode(*tag.documentSecurityObject));
  return eventRaised(std::move(dictionary));
}

void tvxPGNFCReader::readTag(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  auto parameters = std::make_shared<kit::TVXNFCTagParameters>();
  parameters->idNumber = textEntry(*argument, "idNumber");
  parameters->dateOfBirth = textEntry(*argument, "dateOfBirth");
  parameters->expirationDate = textEntry(*argument, "expirationDate");
  inBackground(command, "qagNFCReadTag", [self = shared_from_this(), parameters](Visit& visit) {
    auto answer =
        visiting(self->services_.presence(),
                 [self](std::shared_ptr<const kit::TVXTagData> tag, int errorCode) {
                   const std::optional<std::string> listener = self->readTagCallBackId_.get();
                   if (tag) return self->delegate_.success(self->tagDictionary(*tag), listener);
                   self->delegate_.failure(tvxError2Dictionary::getDictionaryFromErrorCode(
                                               self->services_.environment().errors(), errorCode),
                                           listener);
                 });
    // The services may go while the reader waits for a tag; its result then answers nothing.
    visit.outside(
        [&] { self->tvxNfcTagReader_->readTagWithParameters(parameters, std::move(answer)); });
  });
}

// A master list path that leaves the bundle would read a trust list from elsewhere, so it fails
// as the parameters do.
void tvxPGNFCReader::verifyDocument(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::vector<std::uint8_t> securityObject;
  if (const std::string* text = stringEntry(*argument, "documentSecurityObject")) {
    if (auto bytes = platform::base64Decode(*text)) securityObject = std::move(*bytes);
  }
  const std::optional<std::string> given = textEntry(*argument, "iOSMasterListPath");
  const std::optional<std::string> path =
      platform::pathBelow(services_.platform().paths().bundle(), given.value_or("(null)"));
  if (!path) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string url = "file://" + *path;
  tvxPGLoggingInternal& logging = services_.logging();
  logging.logLazily([&] { return "masterListPath:" + given.value_or("(null)"); });
  logging.logLazily([&] { return "urlpath:" + url; });
  inBackground(
      command, "qagNFCVerifyDocumentSecurityObject",
      [self = shared_from_this(), securityObject = std::move(securityObject),
       url](Visit& visit) mutable {
        auto answer = visiting(self->services_.presence(), [self](bool valid, int errorCode) {
          const std::optional<std::string> listener = self->verifyDocumentCallBackId_.get();
          if (valid)
            return self->delegate_.success(eventRaised({{"isCertificateValid", 1}}), listener);
          self->delegate_.failure(tvxError2Dictionary::getDictionaryFromErrorCode(
                                      self->services_.environment().errors(), errorCode),
                                  listener);
        });
        visit.outside([&] {
          self->tvxNfcTagReader_->verifyDocumentSecurityObject(std::move(securityObject), url,
                                                               std::move(answer));
        });
      });
}

void tvxPGNFCReader::inBackground(const host::Command& command, std::string_view action,
                                  VisitingBlock work) {
  tvxHelperMethods::runInBackground(
      services_, std::move(work),
      failureAnswerWithheld(services_.logging(), delegate_, action, kParametersIncorrect,
                            command->callbackId));
}

void tvxPGNFCReader::addListener(ListenerSlot<std::string>& slot, const host::Command& command) {
  if (!command->callbackId) return slot.clear();
  slot.set(*command->callbackId);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGNFCReader::removeListener(ListenerSlot<std::string>& slot, const host::Command& command) {
  slot.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGNFCReader::addReadTagListener(const host::Command& command) {
  addListener(readTagCallBackId_, command);
}
void tvxPGNFCReader::removeReadTagListener(const host::Command& command) {
  removeListener(readTagCallBackId_, command);
}
void tvxPGNFCReader::addVerifyDocumentListener(const host::Command& command) {
  addListener(verifyDocumentCallBackId_, command);
}
void tvxPGNFCReader::removeVerifyDocumentListener(const host::Command& command) {
  removeListener(verifyDocumentCallBackId_, command);
}

}  // namespace webshell::bridge
