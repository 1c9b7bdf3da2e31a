#include "webshellplugin/standin/environment.h"

#include "webshellplugin/kit/enums.h"
#include "webshellplugin/standin/documents.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/projects.h"

namespace webshell::standin {

Environment::Environment() : scripts_(std::make_unique<Scripts>()) {}

// Each call takes a new UUID, so the same picture passed twice gives two images with separate
// identities.
std::shared_ptr<Image> Environment::makeImage(platform::PlatformImage picture) {
  return std::make_shared<Image>(platform_.uuids().make(), platform_.codec(), std::move(picture));
}

std::shared_ptr<kit::tvxQAFImage> Environment::newImageWithImage(platform::PlatformImage image) {
  return makeImage(std::move(image));
}

std::shared_ptr<kit::tvxQAFBasicSettingsProfile> Environment::newBasicSettingsProfile() {
  auto profile = std::make_shared<kit::tvxQAFBasicSettingsProfile>();
  // Colour output is set here on top of the profile's own initial values.
  profile->outputBitDepth = kit::kColorDepth;
  return profile;
}

std::shared_ptr<kit::tvxQAFImagePerfectionProfile> Environment::newImagePerfectionProfile() {
  return std::make_shared<kit::tvxQAFImagePerfectionProfile>();
}

std::shared_ptr<kit::tvxQAFQuickAnalysisSettings> Environment::newQuickAnalysisSettings() {
  // A fresh object each time, so a caller that tunes its thresholds does not affect later
  // settings. All three detections start switched on.
  auto settings = std::make_shared<kit::tvxQAFQuickAnalysisSettings>();
  settings->enableBlurDetection = true;
  settings->enableSaturationDetection = true;
  settings->enableGlareDetection = true;
  settings->blurThreshold = 60;
  settings->blurCountPercentThreshold = 10;
  settings->glareDetectionIntensityFraction = 0.95;
  settings->glareDetectionIntensityThreshold = 200;
  settings->glareDetectionMinimumGlareAreaFraction = 0.01;
  settings->glareDetectionNumberOfTiles = 4;
  settings->glareDetectedThreshold = 0.5;
  return settings;
}

std::shared_ptr<kit::TVXImageProcessorConfiguration> Environment::newImageProcessorConfiguration() {
  auto configuration = std::make_shared<kit::TVXImageProcessorConfiguration>();
  configuration->outputColorDepth = kit::kColorDepth;
  return configuration;
}

std::shared_ptr<kit::TVXImageProcessorConfiguration> Environment::newImageProcessorConfiguration(
    const std::string& ippString) {
  // Goes through the plain maker so that the colour depth default holds here too.
  auto configuration = newImageProcessorConfiguration();
  configuration->ippString = ippString;
  return configuration;
}

std::shared_ptr<kit::TVXQuickExtractionSettings> Environment::newQuickExtractionSettings() {
  return std::make_shared<kit::TVXQuickExtractionSettings>();
}

std::shared_ptr<kit::tvxQAHDocumentType> Environment::newDocumentType(kit::FieldTypes fieldTypes) {
  auto documentType = std::make_shared<kit::tvxQAHDocumentType>();
  documentType->fieldTypes = std::move(fieldTypes);
  return documentType;
}

std::shared_ptr<kit::tvxQAHDocument> Environment::newDocument(
    std::shared_ptr<const kit::tvxQAHDocumentType> documentType,
    std::optional<std::string> documentID) {
  // Only an absent ID is replaced by a UUID; an empty text counts as given and is kept.
  return std::make_shared<Document>(std::move(documentType),
                                    documentID ? std::move(*documentID) : platform_.uuids().make());
}

std::shared_ptr<kit::tvxQAHPage> Environment::newPage() {
  return std::make_shared<Page>(platform_.uuids().make());
}

std::shared_ptr<kit::TVXXELTServerConnection> Environment::newXELTServerConnection(
    const std::string& url) {
  // Recorded when the object is made, before any use of it. The connection itself gets only the
  // address, unlike the VRL one below, which also receives the scripts.
  scripts_->calls.record("xelt.init", {url});
  return std::make_shared<XeltConnection>(url);
}

std::shared_ptr<kit::TVXVRLServerConnection> Environment::newVRLServerConnection(
    const std::string& url) {
  scripts_->calls.record("vrl.init", {url});
  return std::make_shared<VrlConnection>(*scripts_, url);
}

std::shared_ptr<kit::tvxQAHServerExtractor> Environment::newServerExtractor(
    std::shared_ptr<kit::TVXServerConnection> connection) {
  return std::make_shared<ServerExtractor>(*scripts_, std::move(connection));
}

std::shared_ptr<kit::tvxQAHUserProfile> Environment::newUserProfile() {
  return std::make_shared<kit::tvxQAHUserProfile>();
}

std::shared_ptr<kit::TVXCaptureServer> Environment::newCaptureServer(int serverType,
                                                                     const std::string& url) {
  return std::make_shared<CaptureServer>(*scripts_, serverType, url);
}

std::shared_ptr<kit::TVXLocalBundleProjectProvider> Environment::newLocalBundleProjectProvider(
    kit::Text path, std::shared_ptr<kit::TVXBundleCacheProvider> cache) {
  // The explicit path comes first, then the cache's root; the bundle's Projects folder is used
  // only when neither gave one. For example, path /a with a cache at /b gives /a, /b. A cache of
  // another class adds no folder, so on its own it leads to the bundle's.
  std::vector<std::string> folders;
  if (path) folders.push_back(*path);
  if (auto* ours = dynamic_cast<BundleCache*>(cache.get())) folders.push_back(ours->root());
  if (folders.empty()) folders.push_back(platform_.paths().bundle() + "/Projects");
  return std::make_shared<LocalBundleProvider>(*scripts_, std::move(folders));
}

std::shared_ptr<kit::TVXServerProjectProvider> Environment::newServerProjectProvider(
    const std::string& url, std::shared_ptr<kit::TVXBundleCacheProvider> cache) {
  // The record notes only whether a cache was given; the cache itself goes on to the provider.
  scripts_->calls.record("serverProvider.init", {url, cache != nullptr});
  return std::make_shared<ServerProjectProvider>(*scripts_, url, std::move(cache));
}

std::shared_ptr<kit::TVXBundleCacheProvider> Environment::newBundleCacheProvider(kit::Text path) {
  // The default folder applies only when no path is given; an empty path is passed on as it is.
  return std::make_shared<BundleCache>(
      path ? *path : platform_.paths().documents() + "/ProjectBundleCache");
}

std::shared_ptr<kit::TVXZipBundle> Environment::newZipBundle(const std::string& file) {
  return std::make_shared<ZipBundle>(file);
}

std::shared_ptr<kit::tvxQAPIDExtractor> Environment::newIDExtractor(
    std::shared_ptr<kit::TVXProjectProvider> provider) {
  // The provider is recorded as present or absent and then not passed on, so the extractor works
  // from the scripts alone. Its callback holds a bare pointer to this environment, which must
  // therefore outlive any use of the callback; the quick extractor and the glare remover have the
  // same need.
  scripts_->calls.record("idExtractor.init", {provider != nullptr});
  return std::make_shared<IDExtractor>(*scripts_, [this](platform::PlatformImage picture) {
    return newImageWithImage(std::move(picture));
  });
}

kit::Text Environment::projectNameForRegion(int region, int idType) {
  // The namespace must be spelled out: the bare name would find this member function and call
  // itself without end.
  return standin::projectNameForRegion(region, idType);
}

std::shared_ptr<kit::TVXQuickExtractor> Environment::newQuickExtractor(
    std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) {
  // Stands in for null settings, so the record below shows the defaults. It is a named local
  // because the reference on the next line must stay valid until the call has been recorded.
  const kit::TVXQuickExtractionSettings plain;
  const kit::TVXQuickExtractionSettings& used = settings ? *settings : plain;
  host::Array barcodes;
  for (int barcode : used.barcodes) barcodes.emplace_back(barcode);
  // The order is part of what a test compares: the barcode list, then the left, right, top and
  // bottom padding. The settings go no further than this record; the extractor does not receive
  // them.
  scripts_->calls.record("quickExtractor.init",
                         {std::move(barcodes), used.faceLeftPadding, used.faceRightPadding,
                          used.faceTopPadding, used.faceBottomPadding});
  return std::make_shared<QuickExtractor>(*scripts_, [this](platform::PlatformImage picture) {
    return newImageWithImage(std::move(picture));
  });
}

std::shared_ptr<kit::TVXNFCTagReader> Environment::newNFCTagReader() {
  return std::make_shared<NfcReader>(*scripts_);
}

std::shared_ptr<kit::tvxQAFGlareRemover> Environment::newGlareRemover() {
  return std::make_shared<GlareRemover>(*scripts_, [this](platform::PlatformImage picture) {
    return newImageWithImage(std::move(picture));
  });
}

kit::tvxModuleLogging& Environment::logging(kit::LoggingModule module) {
  return moduleLogging(module);
}

ModuleLogging& Environment::moduleLogging(kit::LoggingModule module) {
  // The enum's number picks the entry, so repeated calls for one module reach the same object. The
  // reference points into this environment and must not be kept beyond it.
  return logging_[static_cast<int>(module)];
}

std::shared_ptr<kit::tvxQAGImageProcessor> Environment::newImageProcessor() {
  auto processor = std::make_shared<ImageProcessor>(*this);
  std::lock_guard lock(cameraMutex_);
  // Dropping dead entries on each call keeps the list from growing with every processor ever made.
  // The new one is then added last, which is what the latest lookup relies on.
  std::erase_if(madeProcessors_, [](const auto& made) { return made.expired(); });
  madeProcessors_.push_back(processor);
  return processor;
}

std::shared_ptr<ImageProcessor> Environment::latestProcessor() const {
  std::lock_guard lock(cameraMutex_);
  // Looks at the last entry alone: if that processor is gone the answer is null, even while an
  // older one is still alive.
  return madeProcessors_.empty() ? nullptr : madeProcessors_.back().lock();
}

// Background blocks may start the kit, and kit threads use the photo library's thread.
void Environment::stopThreads() {
  platform_.global().workers().stop();
  processor_.stop();
  // Strong pointers are gathered under the lock and the processors stopped after it is released.
  // Each one thus lives until it has stopped, and cameraMutex_ stays free meanwhile for code that
  // makes or looks up a view or processor.
  std::vector<std::shared_ptr<ImageProcessor>> made;
  {
    std::lock_guard lock(cameraMutex_);
    for (const auto& processor : madeProcessors_) {
      if (auto alive = processor.lock()) made.push_back(std::move(alive));
    }
  }
  for (const auto& processor : made) processor->stop();
  scripts_->thread.stop();
  cameraThread_.stop();
  platform_.stopThreads();
}

}  // namespace webshell::standin
