// The capture kit as the plugin meets it: one object that makes the kit's objects, hands out
// its shared ones and the platform under them. The host app supplies it.
#pragma once

#include <memory>
#include <string>

#include "webshellplugin/kit/app_statistics.h"
#include "webshellplugin/kit/barcode_capture_control.h"
#include "webshellplugin/kit/capture_experience.h"
#include "webshellplugin/kit/documents.h"
#include "webshellplugin/kit/errors.h"
#include "webshellplugin/kit/glare_remover.h"
#include "webshellplugin/kit/id_extraction.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/image_capture_control.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/kit/projects.h"
#include "webshellplugin/kit/quick_extraction.h"
#include "webshellplugin/kit/quick_extractor.h"
#include "webshellplugin/kit/quick_extractor_agent.h"
#include "webshellplugin/kit/review_view.h"
#include "webshellplugin/kit/servers.h"
#include "webshellplugin/kit/versions.h"
#include "webshellplugin/platform/platform.h"

namespace webshell::kit {

class Environment {
 public:
  virtual ~Environment() = default;

  virtual platform::Platform& platform() = 0;

  // A new image of the picture, under a new ID of the kit's making.
  virtual std::shared_ptr<tvxQAFImage> newImageWithImage(platform::PlatformImage image) = 0;
  virtual std::shared_ptr<tvxQAFBasicSettingsProfile> newBasicSettingsProfile() = 0;
  virtual std::shared_ptr<tvxQAFImagePerfectionProfile> newImagePerfectionProfile() = 0;
  virtual std::shared_ptr<tvxQAFQuickAnalysisSettings> newQuickAnalysisSettings() = 0;
  virtual std::shared_ptr<TVXImageProcessorConfiguration> newImageProcessorConfiguration() = 0;
  virtual std::shared_ptr<TVXImageProcessorConfiguration> newImageProcessorConfiguration(
      const std::string& ippString) = 0;
  virtual std::shared_ptr<TVXQuickExtractionSettings> newQuickExtractionSettings() = 0;

  // The document model. A document made without an ID gets one of the kit's making.
  virtual std::shared_ptr<tvxQAHDocumentType> newDocumentType(FieldTypes fieldTypes) = 0;
  virtual std::shared_ptr<tvxQAHDocument> newDocument(
      std::shared_ptr<const tvxQAHDocumentType> documentType,
      std::optional<std::string> documentID) = 0;
  virtual std::shared_ptr<tvxQAHPage> newPage() = 0;

  // Servers and projects. A provider or cache made without a path, or without a cache, is the
  // kit's plain one.
  virtual std::shared_ptr<TVXXELTServerConnection> newXELTServerConnection(
      const std::string& url) = 0;
  virtual std::shared_ptr<TVXVRLServerConnection> newVRLServerConnection(
      const std::string& url) = 0;
  virtual std::shared_ptr<tvxQAHServerExtractor> newServerExtractor(
      std::shared_ptr<TVXServerConnection> connection) = 0;
  virtual std::shared_ptr<tvxQAHUserProfile> newUserProfile() = 0;
  virtual std::shared_ptr<TVXCaptureServer> newCaptureServer(int serverType,
                                                             const std::string& url) = 0;
  virtual std::shared_ptr<TVXLocalBundleProjectProvider> newLocalBundleProjectProvider(
      Text path, std::shared_ptr<TVXBundleCacheProvider> cache) = 0;
  virtual std::shared_ptr<TVXServerProjectProvider> newServerProjectProvider(
      const std::string& url, std::shared_ptr<TVXBundleCacheProvider> cache) = 0;
  virtual std::shared_ptr<TVXBundleCacheProvider> newBundleCacheProvider(Text path) = 0;
  virtual std::shared_ptr<TVXZipBundle> newZipBundle(const std::string& file) = 0;
  // A new camera view: no frame, no parent, no delegate.
  virtual std::shared_ptr<tvxQAJImageCaptureControl> newImageCaptureControl() = 0;
  // Prepares the camera before a camera view first goes on screen.
  virtual void initializeImageCaptureControl() = 0;
  // Prepares the review view before the first one is made.
  virtual void initializeImageReviewAndEdit() = 0;
  virtual std::shared_ptr<tvxQAJImageReviewAndEdit> newImageReviewAndEdit() = 0;
  virtual std::shared_ptr<tvxQAJBarCodeCaptureControl> newBarCodeCaptureControl() = 0;
  virtual void initializeBarCodeCaptureControl() = 0;
  virtual std::shared_ptr<tvxQAJDocumentCaptureExperienceCriteriaHolder>
  newDocumentCaptureCriteria() = 0;
  virtual std::shared_ptr<tvxQAJDocumentCaptureExperience> newDocumentCaptureExperience(
      std::shared_ptr<tvxQAJImageCaptureControl> control,
      std::shared_ptr<tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) = 0;
  virtual std::shared_ptr<tvxQAJCheckCaptureExperienceCriteriaHolder> newCheckCaptureCriteria() = 0;
  virtual std::shared_ptr<tvxQAJCheckCaptureExperience> newCheckCaptureExperience(
      std::shared_ptr<tvxQAJImageCaptureControl> control,
      std::shared_ptr<tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) = 0;
  virtual std::shared_ptr<TVXPassportCaptureExperienceCriteriaHolder>
  newPassportCaptureCriteria() = 0;
  virtual std::shared_ptr<TVXPassportCaptureExperience> newPassportCaptureExperience(
      std::shared_ptr<tvxQAJImageCaptureControl> control,
      std::shared_ptr<TVXPassportCaptureExperienceCriteriaHolder> criteria) = 0;
  virtual std::shared_ptr<TVXFixedAspectRatioCaptureExperienceCriteriaHolder>
  newFixedAspectRatioCaptureCriteria() = 0;
  virtual std::shared_ptr<TVXFixedAspectRatioCaptureExperience>
  newFixedAspectRatioCaptureExperience(
      std::shared_ptr<tvxQAJImageCaptureControl> control,
      std::shared_ptr<TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) = 0;
  virtual std::shared_ptr<TVXSelfieCaptureExperienceCriteriaHolder> newSelfieCaptureCriteria() = 0;
  virtual std::shared_ptr<TVXSelfieCaptureExperience> newSelfieCaptureExperience(
      std::shared_ptr<tvxQAJImageCaptureControl> control,
      std::shared_ptr<TVXSelfieCaptureExperienceCriteriaHolder> criteria) = 0;
  virtual std::shared_ptr<TVXQuickExtractorAgent> newQuickExtractorAgent(
      std::shared_ptr<tvxQAJCaptureExperience> experience,
      std::shared_ptr<const TVXQuickExtractionSettings> settings) = 0;

  // Extraction on the device, chips and glare. A provider or settings of none make the kit's
  // plain object.
  virtual std::shared_ptr<tvxQAPIDExtractor> newIDExtractor(
      std::shared_ptr<TVXProjectProvider> provider) = 0;
  // The project of a region (0 to 6) and ID type (0 or 1), or none when the kit has none.
  virtual Text projectNameForRegion(int region, int idType) = 0;
  virtual std::shared_ptr<TVXQuickExtractor> newQuickExtractor(
      std::shared_ptr<const TVXQuickExtractionSettings> settings) = 0;
  virtual std::shared_ptr<TVXNFCTagReader> newNFCTagReader() = 0;
  virtual std::shared_ptr<tvxQAFGlareRemover> newGlareRemover() = 0;
  virtual tvxQAMAppStatistics& appStatisticsInstance() = 0;

  // Prepares image processing before the first processor of one's own is made.
  virtual void initializeImageProcessor() = 0;
  // A processor of one's own, apart from the shared one: no delegate, the kit's defaults.
  virtual std::shared_ptr<tvxQAGImageProcessor> newImageProcessor() = 0;

  // The kit's shared objects; each lives as long as the environment.
  virtual tvxQAGImageProcessor& imageProcessorInstance() = 0;
  virtual tvxError& errors() = 0;
  virtual tvxQAMSdkVersion& sdkInstance() = 0;
  virtual tvxModuleVersion& qagInstance() = 0;
  virtual tvxModuleVersion& qajInstance() = 0;
  virtual tvxModuleLogging& logging(LoggingModule module) = 0;
};

}  // namespace webshell::kit
