// The stand-in kit with a note of each member of the kit's environment that the plugin calls, for
// tests that check which members an action reaches. It forwards every call to the stand-in.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "webshellplugin/standin/environment.h"

namespace webshell::testing {

// One member of the environment, noted by its name and then forwarded to the stand-in's own.
// `parameters` and `arguments` come in their parentheses.
#define RECORDED_MEMBER(Result, member, parameters, arguments) \
  Result member parameters override {                          \
    note(#member);                                             \
    return standin::Environment::member arguments;             \
  }

class RecordingKit : public standin::Environment {
 public:
  // The members called since the last `forget`, by name.
  std::set<std::string> called() const {
    // The lock is held until the copy for the caller is complete, so a member noted on another
    // thread can't change the set halfway through copying.
    std::lock_guard lock(mutex_);
    // The caller gets a copy, not a view of the live set: names noted later don't appear in it,
    // and a `forget` doesn't empty it. The names come in alphabetical order, so nothing can be
    // told from it about the order of the calls.
    return called_;
  }
  // Draws the line between setup and the action under test. A call still running on another thread
  // may note its name just after the clearing, so work in progress has to be finished first if the
  // next `called` is to speak for one action alone.
  void forget() {
    std::lock_guard lock(mutex_);
    called_.clear();
  }

  // Each line expands to an override whose forwarding call is qualified with the base class; an
  // unqualified call would dispatch back to the override and never end. `override` makes a changed
  // signature in the base fail to compile instead of going unnoted. The parentheses keep the
  // commas of a parameter list inside one macro argument; a return type with a bare comma between
  // template arguments would be split in two. Only fetching an object is noted, not what the
  // caller then does with it: `platform` is one name, however much the returned platform is used.
  RECORDED_MEMBER(platform::Platform&, platform, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAFImage>, newImageWithImage,
                  (platform::PlatformImage image), (std::move(image)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAFBasicSettingsProfile>, newBasicSettingsProfile, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAFImagePerfectionProfile>, newImagePerfectionProfile, (),
                  ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAFQuickAnalysisSettings>, newQuickAnalysisSettings, (),
                  ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXImageProcessorConfiguration>,
                  newImageProcessorConfiguration, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXImageProcessorConfiguration>,
                  newImageProcessorConfiguration, (const std::string& ippString), (ippString))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXQuickExtractionSettings>, newQuickExtractionSettings, (),
                  ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAHDocumentType>, newDocumentType,
                  (kit::FieldTypes fieldTypes), (std::move(fieldTypes)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAHDocument>, newDocument,
                  (std::shared_ptr<const kit::tvxQAHDocumentType> documentType,
                   std::optional<std::string> documentID),
                  (std::move(documentType), std::move(documentID)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAHPage>, newPage, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXXELTServerConnection>, newXELTServerConnection,
                  (const std::string& url), (url))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXVRLServerConnection>, newVRLServerConnection,
                  (const std::string& url), (url))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAHServerExtractor>, newServerExtractor,
                  (std::shared_ptr<kit::TVXServerConnection> connection), (std::move(connection)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAHUserProfile>, newUserProfile, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXCaptureServer>, newCaptureServer,
                  (int serverType, const std::string& url), (serverType, url))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXLocalBundleProjectProvider>,
                  newLocalBundleProjectProvider,
                  (kit::Text path, std::shared_ptr<kit::TVXBundleCacheProvider> cache),
                  (std::move(path), std::move(cache)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXServerProjectProvider>, newServerProjectProvider,
                  (const std::string& url, std::shared_ptr<kit::TVXBundleCacheProvider> cache),
                  (url, std::move(cache)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXBundleCacheProvider>, newBundleCacheProvider,
                  (kit::Text path), (std::move(path)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXZipBundle>, newZipBundle, (const std::string& file),
                  (file))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJImageCaptureControl>, newImageCaptureControl, (), ())
  RECORDED_MEMBER(void, initializeImageCaptureControl, (), ())
  RECORDED_MEMBER(void, initializeImageReviewAndEdit, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJImageReviewAndEdit>, newImageReviewAndEdit, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>, newBarCodeCaptureControl, (),
                  ())
  RECORDED_MEMBER(void, initializeBarCodeCaptureControl, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder>,
                  newDocumentCaptureCriteria, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJDocumentCaptureExperience>,
                  newDocumentCaptureExperience,
                  (std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                   std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria),
                  (std::move(control), std::move(criteria)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder>,
                  newCheckCaptureCriteria, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAJCheckCaptureExperience>, newCheckCaptureExperience,
                  (std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                   std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria),
                  (std::move(control), std::move(criteria)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder>,
                  newPassportCaptureCriteria, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXPassportCaptureExperience>, newPassportCaptureExperience,
                  (std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                   std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria),
                  (std::move(control), std::move(criteria)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder>,
                  newFixedAspectRatioCaptureCriteria, (), ())
  RECORDED_MEMBER(
      std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperience>,
      newFixedAspectRatioCaptureExperience,
      (std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
       std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria),
      (std::move(control), std::move(criteria)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder>,
                  newSelfieCaptureCriteria, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::TVXSelfieCaptureExperience>, newSelfieCaptureExperience,
                  (std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                   std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria),
                  (std::move(control), std::move(criteria)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXQuickExtractorAgent>, newQuickExtractorAgent,
                  (std::shared_ptr<kit::tvxQAJCaptureExperience> experience,
                   std::shared_ptr<const kit::TVXQuickExtractionSettings> settings),
                  (std::move(experience), std::move(settings)))
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAPIDExtractor>, newIDExtractor,
                  (std::shared_ptr<kit::TVXProjectProvider> provider), (std::move(provider)))
  RECORDED_MEMBER(kit::Text, projectNameForRegion, (int region, int idType), (region, idType))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXQuickExtractor>, newQuickExtractor,
                  (std::shared_ptr<const kit::TVXQuickExtractionSettings> settings),
                  (std::move(settings)))
  RECORDED_MEMBER(std::shared_ptr<kit::TVXNFCTagReader>, newNFCTagReader, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAFGlareRemover>, newGlareRemover, (), ())
  RECORDED_MEMBER(kit::tvxQAMAppStatistics&, appStatisticsInstance, (), ())
  RECORDED_MEMBER(void, initializeImageProcessor, (), ())
  RECORDED_MEMBER(std::shared_ptr<kit::tvxQAGImageProcessor>, newImageProcessor, (), ())
  RECORDED_MEMBER(kit::tvxQAGImageProcessor&, imageProcessorInstance, (), ())
  RECORDED_MEMBER(kit::tvxError&, errors, (), ())
  RECORDED_MEMBER(kit::tvxQAMSdkVersion&, sdkInstance, (), ())
  RECORDED_MEMBER(kit::tvxModuleVersion&, qagInstance, (), ())
  RECORDED_MEMBER(kit::tvxModuleVersion&, qajInstance, (), ())
  RECORDED_MEMBER(kit::tvxModuleLogging&, logging, (kit::LoggingModule module), (module))

 private:
  void note(const char* member) {
    std::lock_guard lock(mutex_);
    // A repeated name changes nothing: two calls of `newPage` and one of `errors` leave {"errors",
    // "newPage"}. The set answers whether a member was reached, not how many times.
    called_.insert(member);
  }

  // Mutable because `called` is const and still has to lock.
  mutable std::mutex mutex_;
  // Read and changed only with `mutex_` held. It starts empty, and calls made by the base's
  // constructor can't reach it, since virtual calls go to the base's own members until this class
  // is being built.
  std::set<std::string> called_;
};

#undef RECORDED_MEMBER

}  // namespace webshell::testing
