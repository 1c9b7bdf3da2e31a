// The stand-in kit with a note of each member of the kit's environment that the plugin calls, for
// tests that check which members an action reaches. It forwards every call to the stand-in.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "webshellplugin/standin/environment.h"

namespace webshell::testing {

class RecordingKit : public standin::Environment {
 public:
  // The members called since the last `forget`, by name.
  std::set<std::string> called() const {
    std::lock_guard lock(mutex_);
    return called_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    called_.clear();
  }

  platform::Platform& platform() override {
    note("platform");
    return standin::Environment::platform();
  }
  std::shared_ptr<kit::tvxQAFImage> newImageWithImage(platform::PlatformImage image) override {
    note("newImageWithImage");
    return standin::Environment::newImageWithImage(std::move(image));
  }
  std::shared_ptr<kit::tvxQAFBasicSettingsProfile> newBasicSettingsProfile() override {
    note("newBasicSettingsProfile");
    return standin::Environment::newBasicSettingsProfile();
  }
  std::shared_ptr<kit::tvxQAFImagePerfectionProfile> newImagePerfectionProfile() override {
    note("newImagePerfectionProfile");
    return standin::Environment::newImagePerfectionProfile();
  }
  std::shared_ptr<kit::tvxQAFQuickAnalysisSettings> newQuickAnalysisSettings() override {
    note("newQuickAnalysisSettings");
    return standin::Environment::newQuickAnalysisSettings();
  }
  std::shared_ptr<kit::TVXImageProcessorConfiguration> newImageProcessorConfiguration() override {
    note("newImageProcessorConfiguration");
    return standin::Environment::newImageProcessorConfiguration();
  }
  std::shared_ptr<kit::TVXImageProcessorConfiguration> newImageProcessorConfiguration(
      const std::string& ippString) override {
    note("newImageProcessorConfiguration");
    return standin::Environment::newImageProcessorConfiguration(ippString);
  }
  std::shared_ptr<kit::TVXQuickExtractionSettings> newQuickExtractionSettings() override {
    note("newQuickExtractionSettings");
    return standin::Environment::newQuickExtractionSettings();
  }
  std::shared_ptr<kit::tvxQAHDocumentType> newDocumentType(kit::FieldTypes fieldTypes) override {
    note("newDocumentType");
    return standin::Environment::newDocumentType(std::move(fieldTypes));
  }
  std::shared_ptr<kit::tvxQAHDocument> newDocument(
      std::shared_ptr<const kit::tvxQAHDocumentType> documentType,
      std::optional<std::string> documentID) override {
    note("newDocument");
    return standin::Environment::newDocument(std::move(documentType), std::move(documentID));
  }
  std::shared_ptr<kit::tvxQAHPage> newPage() override {
    note("newPage");
    return standin::Environment::newPage();
  }
  std::shared_ptr<kit::TVXXELTServerConnection> newXELTServerConnection(
      const std::string& url) override {
    note("newXELTServerConnection");
    return standin::Environment::newXELTServerConnection(url);
  }
  std::shared_ptr<kit::TVXVRLServerConnection> newVRLServerConnection(
      const std::string& url) override {
    note("newVRLServerConnection");
    return standin::Environment::newVRLServerConnection(url);
  }
  std::shared_ptr<kit::tvxQAHServerExtractor> newServerExtractor(
      std::shared_ptr<kit::TVXServerConnection> connection) override {
    note("newServerExtractor");
    return standin::Environment::newServerExtractor(std::move(connection));
  }
  std::shared_ptr<kit::tvxQAHUserProfile> newUserProfile() override {
    note("newUserProfile");
    return standin::Environment::newUserProfile();
  }
  std::shared_ptr<kit::TVXCaptureServer> newCaptureServer(int serverType,
                                                          const std::string& url) override {
    note("newCaptureServer");
    return standin::Environment::newCaptureServer(serverType, url);
  }
  std::shared_ptr<kit::TVXLocalBundleProjectProvider> newLocalBundleProjectProvider(
      kit::Text path, std::shared_ptr<kit::TVXBundleCacheProvider> cache) override {
    note("newLocalBundleProjectProvider");
    return standin::Environment::newLocalBundleProjectProvider(std::move(path), std::move(cache));
  }
  std::shared_ptr<kit::TVXServerProjectProvider> newServerProjectProvider(
      const std::string& url, std::shared_ptr<kit::TVXBundleCacheProvider> cache) override {
    note("newServerProjectProvider");
    return standin::Environment::newServerProjectProvider(url, std::move(cache));
  }
  std::shared_ptr<kit::TVXBundleCacheProvider> newBundleCacheProvider(kit::Text path) override {
    note("newBundleCacheProvider");
    return standin::Environment::newBundleCacheProvider(std::move(path));
  }
  std::shared_ptr<kit::TVXZipBundle> newZipBundle(const std::string& file) override {
    note("newZipBundle");
    return standin::Environment::newZipBundle(file);
  }
  std::shared_ptr<kit::tvxQAJImageCaptureControl> newImageCaptureControl() override {
    note("newImageCaptureControl");
    return standin::Environment::newImageCaptureControl();
  }
  void initializeImageCaptureControl() override {
    note("initializeImageCaptureControl");
    return standin::Environment::initializeImageCaptureControl();
  }
  void initializeImageReviewAndEdit() override {
    note("initializeImageReviewAndEdit");
    return standin::Environment::initializeImageReviewAndEdit();
  }
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> newImageReviewAndEdit() override {
    note("newImageReviewAndEdit");
    return standin::Environment::newImageReviewAndEdit();
  }
  std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> newBarCodeCaptureControl() override {
    note("newBarCodeCaptureControl");
    return standin::Environment::newBarCodeCaptureControl();
  }
  void initializeBarCodeCaptureControl() override {
    note("initializeBarCodeCaptureControl");
    return standin::Environment::initializeBarCodeCaptureControl();
  }
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> newDocumentCaptureCriteria()
      override {
    note("newDocumentCaptureCriteria");
    return standin::Environment::newDocumentCaptureCriteria();
  }
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperience> newDocumentCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) override {
    note("newDocumentCaptureExperience");
    return standin::Environment::newDocumentCaptureExperience(std::move(control),
                                                              std::move(criteria));
  }
  std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> newCheckCaptureCriteria()
      override {
    note("newCheckCaptureCriteria");
    return standin::Environment::newCheckCaptureCriteria();
  }
  std::shared_ptr<kit::tvxQAJCheckCaptureExperience> newCheckCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) override {
    note("newCheckCaptureExperience");
    return standin::Environment::newCheckCaptureExperience(std::move(control), std::move(criteria));
  }
  std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> newPassportCaptureCriteria()
      override {
    note("newPassportCaptureCriteria");
    return standin::Environment::newPassportCaptureCriteria();
  }
  std::shared_ptr<kit::TVXPassportCaptureExperience> newPassportCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria) override {
    note("newPassportCaptureExperience");
    return standin::Environment::newPassportCaptureExperience(std::move(control),
                                                              std::move(criteria));
  }
  std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder>
  newFixedAspectRatioCaptureCriteria() override {
    note("newFixedAspectRatioCaptureCriteria");
    return standin::Environment::newFixedAspectRatioCaptureCriteria();
  }
  std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperience> newFixedAspectRatioCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) override {
    note("newFixedAspectRatioCaptureExperience");
    return standin::Environment::newFixedAspectRatioCaptureExperience(std::move(control),
                                                                      std::move(criteria));
  }
  std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> newSelfieCaptureCriteria()
      override {
    note("newSelfieCaptureCriteria");
    return standin::Environment::newSelfieCaptureCriteria();
  }
  std::shared_ptr<kit::TVXSelfieCaptureExperience> newSelfieCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria) override {
    note("newSelfieCaptureExperience");
    return standin::Environment::newSelfieCaptureExperience(std::move(control),
                                                            std::move(criteria));
  }
  std::shared_ptr<kit::TVXQuickExtractorAgent> newQuickExtractorAgent(
      std::shared_ptr<kit::tvxQAJCaptureExperience> experience,
      std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) override {
    note("newQuickExtractorAgent");
    return standin::Environment::newQuickExtractorAgent(std::move(experience), std::move(settings));
  }
  std::shared_ptr<kit::tvxQAPIDExtractor> newIDExtractor(
      std::shared_ptr<kit::TVXProjectProvider> provider) override {
    note("newIDExtractor");
    return standin::Environment::newIDExtractor(std::move(provider));
  }
  kit::Text projectNameForRegion(int region, int idType) override {
    note("projectNameForRegion");
    return standin::Environment::projectNameForRegion(region, idType);
  }
  std::shared_ptr<kit::TVXQuickExtractor> newQuickExtractor(
      std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) override {
    note("newQuickExtractor");
    return standin::Environment::newQuickExtractor(std::move(settings));
  }
  std::shared_ptr<kit::TVXNFCTagReader> newNFCTagReader() override {
    note("newNFCTagReader");
    return standin::Environment::newNFCTagReader();
  }
  std::shared_ptr<kit::tvxQAFGlareRemover> newGlareRemover() override {
    note("newGlareRemover");
    return standin::Environment::newGlareRemover();
  }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override {
    note("appStatisticsInstance");
    return standin::Environment::appStatisticsInstance();
  }
  void initializeImageProcessor() override {
    note("initializeImageProcessor");
    return standin::Environment::initializeImageProcessor();
  }
  std::shared_ptr<kit::tvxQAGImageProcessor> newImageProcessor() override {
    note("newImageProcessor");
    return standin::Environment::newImageProcessor();
  }
  kit::tvxQAGImageProcessor& imageProcessorInstance() override {
    note("imageProcessorInstance");
    return standin::Environment::imageProcessorInstance();
  }
  kit::tvxError& errors() override {
    note("errors");
    return standin::Environment::errors();
  }
  kit::tvxQAMSdkVersion& sdkInstance() override {
    note("sdkInstance");
    return standin::Environment::sdkInstance();
  }
  kit::tvxModuleVersion& qagInstance() override {
    note("qagInstance");
    return standin::Environment::qagInstance();
  }
  kit::tvxModuleVersion& qajInstance() override {
    note("qajInstance");
    return standin::Environment::qajInstance();
  }
  kit::tvxModuleLogging& logging(kit::LoggingModule module) override {
    note("logging");
    return standin::Environment::logging(module);
  }

 private:
  void note(const char* member) {
    std::lock_guard lock(mutex_);
    called_.insert(member);
  }

  mutable std::mutex mutex_;
  std::set<std::string> called_;
};

}  // namespace webshell::testing
