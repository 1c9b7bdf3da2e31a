// The stand-in capture kit on Linux, over the stand-in platform: a stand-in, for trying the plugin
// and for tests, with no camera, server, chip or kit behind it; an app links its own kit and
// platform in its place. It is installed beside the plugin as libwebshellstandin.a
// (DocSight::webshellstandin).
//
// Working: images, the image processor, the error table, six versions and the document model (see
// documents.h). Property holders with documented defaults: the profiles, the processor
// configuration and the quick-analysis and quick-extraction settings. Scripted: quick analysis
// (see the processor). Processors of one's own work as the shared one does (see
// image_processor.h).
//
// Defaults: a basic profile turns nothing, crops nothing, does not deskew, has 0 edges, 0 dpi and
// 24 bits; a perfection profile has no name or operations and both flags false; a configuration
// turns, crops and deskews nothing, keeps 24 bits and 0 dpi, with a zero tetragon and zero
// dimensions; quick-analysis settings enable blur, saturation and glare detection with blur
// threshold 60, count threshold 10, glare fraction 0.95, threshold 200, area 0.01, 4 tiles and
// detected threshold 0.5; quick-extraction settings read no barcodes and pad faces by 0.
#pragma once

#include <atomic>
#include <memory>

#include "webshellplugin/kit/environment.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/barcode_view.h"
#include "webshellplugin/standin/camera.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/experiences.h"
#include "webshellplugin/standin/image_processor.h"
#include "webshellplugin/standin/kit_scripts.h"
#include "webshellplugin/standin/platform.h"
#include "webshellplugin/standin/quick_extractor_agent.h"
#include "webshellplugin/standin/review_view.h"

namespace webshell::standin {

class Versions : public kit::tvxQAMSdkVersion {
 public:
  std::optional<std::string> getPackageVersion() override { return "3.7.0"; }
  std::optional<std::string> getIpVersion() override { return "3.7.0.425"; }
  std::optional<std::string> getClassifierVersion() override { return "2.1.0"; }
  std::optional<std::string> getSdkVersion() override { return "3.7.0.1"; }
};

class ModuleVersion : public kit::tvxModuleVersion {
 public:
  explicit ModuleVersion(std::string version) : version_(std::move(version)) {}
  std::optional<std::string> getPackageVersion() override { return version_; }

 private:
  std::string version_;
};

class ModuleLogging : public kit::tvxModuleLogging {
 public:
  void enableConsoleLogging(bool enabled) override { enabled_.store(enabled); }
  bool enabled() const { return enabled_.load(); }

 private:
  std::atomic<bool> enabled_{true};  // on until the plugin switches it
};

class Environment : public kit::Environment {
 public:
  Environment();
  ~Environment() override { stopThreads(); }

  platform::Platform& platform() override { return platform_; }
  std::shared_ptr<kit::tvxQAFImage> newImageWithImage(platform::PlatformImage image) override;
  std::shared_ptr<kit::tvxQAFBasicSettingsProfile> newBasicSettingsProfile() override;
  std::shared_ptr<kit::tvxQAFImagePerfectionProfile> newImagePerfectionProfile() override;
  std::shared_ptr<kit::tvxQAFQuickAnalysisSettings> newQuickAnalysisSettings() override;
  std::shared_ptr<kit::TVXImageProcessorConfiguration> newImageProcessorConfiguration() override;
  std::shared_ptr<kit::TVXImageProcessorConfiguration> newImageProcessorConfiguration(
      const std::string& ippString) override;
  std::shared_ptr<kit::TVXQuickExtractionSettings> newQuickExtractionSettings() override;
  std::shared_ptr<kit::tvxQAHDocumentType> newDocumentType(kit::FieldTypes fieldTypes) override;
  std::shared_ptr<kit::tvxQAHDocument> newDocument(
      std::shared_ptr<const kit::tvxQAHDocumentType> documentType,
      std::optional<std::string> documentID) override;
  std::shared_ptr<kit::tvxQAHPage> newPage() override;
  std::shared_ptr<kit::TVXXELTServerConnection> newXELTServerConnection(
      const std::string& url) override;
  std::shared_ptr<kit::TVXVRLServerConnection> newVRLServerConnection(
      const std::string& url) override;
  std::shared_ptr<kit::tvxQAHServerExtractor> newServerExtractor(
      std::shared_ptr<kit::TVXServerConnection> connection) override;
  std::shared_ptr<kit::tvxQAHUserProfile> newUserProfile() override;
  std::shared_ptr<kit::TVXCaptureServer> newCaptureServer(int serverType,
                                                          const std::string& url) override;
  std::shared_ptr<kit::TVXLocalBundleProjectProvider> newLocalBundleProjectProvider(
      kit::Text path, std::shared_ptr<kit::TVXBundleCacheProvider> cache) override;
  std::shared_ptr<kit::TVXServerProjectProvider> newServerProjectProvider(
      const std::string& url, std::shared_ptr<kit::TVXBundleCacheProvider> cache) override;
  std::shared_ptr<kit::TVXBundleCacheProvider> newBundleCacheProvider(kit::Text path) override;
  std::shared_ptr<kit::TVXZipBundle> newZipBundle(const std::string& file) override;
  std::shared_ptr<kit::tvxQAPIDExtractor> newIDExtractor(
      std::shared_ptr<kit::TVXProjectProvider> provider) override;
  kit::Text projectNameForRegion(int region, int idType) override;
  std::shared_ptr<kit::TVXQuickExtractor> newQuickExtractor(
      std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) override;
  std::shared_ptr<kit::TVXNFCTagReader> newNFCTagReader() override;
  std::shared_ptr<kit::tvxQAFGlareRemover> newGlareRemover() override;
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return appStatistics_; }
  std::shared_ptr<kit::tvxQAJImageCaptureControl> newImageCaptureControl() override;
  void initializeImageCaptureControl() override { cameraInitializations_.fetch_add(1); }
  void initializeImageReviewAndEdit() override;
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> newImageReviewAndEdit() override;
  std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> newBarCodeCaptureControl() override;
  void initializeBarCodeCaptureControl() override { barcodeInitializations_.fetch_add(1); }
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> newDocumentCaptureCriteria()
      override;
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperience> newDocumentCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) override;
  std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> newCheckCaptureCriteria()
      override;
  std::shared_ptr<kit::tvxQAJCheckCaptureExperience> newCheckCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) override;
  std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> newPassportCaptureCriteria()
      override;
  std::shared_ptr<kit::TVXPassportCaptureExperience> newPassportCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria) override;
  std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder>
  newFixedAspectRatioCaptureCriteria() override;
  std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperience> newFixedAspectRatioCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) override;
  std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> newSelfieCaptureCriteria()
      override;
  std::shared_ptr<kit::TVXSelfieCaptureExperience> newSelfieCaptureExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria) override;
  std::shared_ptr<kit::TVXQuickExtractorAgent> newQuickExtractorAgent(
      std::shared_ptr<kit::tvxQAJCaptureExperience> experience,
      std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) override;

  void initializeImageProcessor() override { processorInitializations_.fetch_add(1); }
  std::shared_ptr<kit::tvxQAGImageProcessor> newImageProcessor() override;
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor_; }
  kit::tvxError& errors() override { return errors_; }
  kit::tvxQAMSdkVersion& sdkInstance() override { return versions_; }
  kit::tvxModuleVersion& qagInstance() override { return engineVersion_; }
  kit::tvxModuleVersion& qajInstance() override { return interfaceVersion_; }
  kit::tvxModuleLogging& logging(kit::LoggingModule module) override;

  Platform& standinPlatform() { return platform_; }
  ImageProcessor& processor() { return processor_; }
  // The processor of one's own made last, each on a kit thread of its own.
  std::shared_ptr<ImageProcessor> latestProcessor() const;
  int processorInitializations() const { return processorInitializations_.load(); }
  ModuleLogging& moduleLogging(kit::LoggingModule module);
  // The scripted objects' outcomes, their call log and their kit thread.
  Scripts& scripts() { return *scripts_; }
  // A new working image under a new ID.
  std::shared_ptr<class Image> makeImage(platform::PlatformImage picture);
  // The camera view made last, and the thread on which camera views raise their events.
  std::shared_ptr<Camera> latestCamera() const;
  WorkerThreads& cameraThread() { return cameraThread_; }
  int cameraInitializations() const { return cameraInitializations_.load(); }
  std::shared_ptr<ReviewView> latestReview() const;
  int reviewInitializations() const { return reviewInitializations_.load(); }
  // How many system log lines had been written when the review view was last prepared.
  std::size_t reviewPreparedAfterLines() const { return reviewPreparedAfterLines_.load(); }
  std::shared_ptr<BarcodeView> latestBarcode() const;
  int barcodeInitializations() const { return barcodeInitializations_.load(); }
  std::shared_ptr<DocumentExperience> latestDocument() const;
  std::shared_ptr<CheckExperience> latestCheck() const;
  std::shared_ptr<PassportExperience> latestPassport() const;
  std::shared_ptr<FixedAspectRatioExperience> latestFixedAspectRatio() const;
  std::shared_ptr<QuickExtractorAgent> latestAgent() const;
  std::shared_ptr<SelfieExperience> latestSelfie() const;
  // Ends every thread of the kit and the platform; blocks already queued run first.
  void stopThreads();

 private:
  Platform platform_;
  ErrorTable errors_;
  Versions versions_;
  ModuleVersion engineVersion_{"3.7.0.12"};
  ModuleVersion interfaceVersion_{"3.7.0.8"};
  ModuleLogging logging_[4];
  ImageProcessor processor_{*this};
  std::unique_ptr<Scripts> scripts_;
  AppStatistics appStatistics_;
  WorkerThreads cameraThread_{ThreadRole::Kit, 1};
  mutable std::mutex cameraMutex_;
  std::weak_ptr<Camera> latestCamera_;
  std::atomic<int> cameraInitializations_{0};
  std::vector<std::weak_ptr<ImageProcessor>> madeProcessors_;
  std::atomic<int> processorInitializations_{0};
  std::weak_ptr<ReviewView> latestReview_;
  std::atomic<int> reviewInitializations_{0};
  std::atomic<std::size_t> reviewPreparedAfterLines_{0};
  std::weak_ptr<BarcodeView> latestBarcode_;
  std::atomic<int> barcodeInitializations_{0};
  std::weak_ptr<DocumentExperience> latestDocument_;
  std::weak_ptr<CheckExperience> latestCheck_;
  std::weak_ptr<PassportExperience> latestPassport_;
  std::weak_ptr<FixedAspectRatioExperience> latestFixedAspectRatio_;
  std::weak_ptr<QuickExtractorAgent> latestAgent_;
  std::weak_ptr<SelfieExperience> latestSelfie_;
};

}  // namespace webshell::standin
