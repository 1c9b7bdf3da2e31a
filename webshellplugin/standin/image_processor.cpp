#include "webshellplugin/standin/image_processor.h"

#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/locked.h"
#include "webshellplugin/standin/pixel_operations.h"

namespace webshell::standin {

namespace {

constexpr int kProgressSteps[] = {0, 50, 100};
// The progress reported as each stage of a processing begins.
constexpr int kTurningPercent = 0, kConvertingPercent = 50, kWritingPercent = 100;

}  // namespace

struct ImageProcessor::Job {
  std::shared_ptr<kit::tvxQAFImage> input;
  platform::PlatformImage picture;
  int quarterTurns = 0;
  int bitsPerPixel = 0;
  int representation = 0;
  int mimeType = 0;
  int jpegQuality = 0;
  std::optional<std::string> outputPath;
  std::shared_ptr<const kit::tvxQAFImageProfile> basic, perfection;
};

ImageProcessor::ImageProcessor(Environment& environment)
    : environment_(environment),
      representation_(kit::IMAGE_REP_BITMAP),
      mimeType_(kit::MIMETYPE_JPEG) {}

void ImageProcessor::setDelegate(std::weak_ptr<kit::tvxQADDelegate> delegate) {
  lockedWrite(mutex_, delegate_, std::move(delegate));
}

std::shared_ptr<kit::tvxQADDelegate> ImageProcessor::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

int ImageProcessor::processImage(std::shared_ptr<kit::tvxQAFImage> image) {
  return start(std::move(image), nullptr);
}

int ImageProcessor::processImage(
    std::shared_ptr<kit::tvxQAFImage> image,
    std::shared_ptr<const kit::TVXImageProcessorConfiguration> configuration) {
  return start(std::move(image), std::move(configuration));
}

// The picture of an image: its bitmap, else its file.
static std::optional<platform::PlatformImage> pictureOf(kit::tvxQAFImage& image,
                                                        platform::ImageCodec& codec) {
  if (auto bitmap = image.getImageBitmap()) return bitmap;
  if (auto path = image.getFilePath()) return codec.loadFile(*path);
  return std::nullopt;
}

int ImageProcessor::start(
    std::shared_ptr<kit::tvxQAFImage> image,
    std::shared_ptr<const kit::TVXImageProcessorConfiguration> configuration) {
  if (!image) return kInvalidParameter;
  runStageHook(ProcessingStage::Reading);
  std::optional<platform::PlatformImage> picture =
      pictureOf(*image, environment_.platform().codec());
  if (!picture) return kNoBitmap;
  Job job;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return kProcessorBusy;
    busy_ = true;
    cancelled_ = false;
    const int rotation = configuration   ? configuration->rotateType
                         : basicProfile_ ? basicProfile_->doRotate
                                         : 0;
    job = Job{image,
              std::move(*picture),
              rotation == kit::ROTATE_AUTO ? 0 : rotation,
              configuration   ? configuration->outputColorDepth
              : basicProfile_ ? basicProfile_->outputBitDepth
                              : 0,
              representation_,
              mimeType_,
              jpegQuality_,
              outputPath_,
              basicProfile_,
              perfectionProfile_};
  }
  kitThread_.post([this, job = std::move(job)]() mutable { process(std::move(job)); });
  return kSuccess;
}

// A cancel ends the run as the next stage begins, as a kit that honours one between the stages
// of its work.
void ImageProcessor::process(Job job) {
  waitWhileHeld();
  const std::string inputID = job.input->getImageID();
  const auto reachStage = [&](ProcessingStage stage, int percent) {
    if (!goOnWith(stage)) return false;
    if (auto listener = delegate()) listener->processProgress(kSuccess, "", inputID, percent);
    return true;
  };
  const auto endCancelled = [&] {
    lockedWrite(mutex_, busy_, false);
    if (auto listener = delegate()) listener->imageOut(kProcessingCancelled, "cancelled", nullptr);
  };
  if (!reachStage(ProcessingStage::Turning, kTurningPercent)) return endCancelled();
  platform::PlatformImage turned = rotateQuarterTurns(job.picture, job.quarterTurns);
  if (!reachStage(ProcessingStage::Converting, kConvertingPercent)) return endCancelled();
  std::shared_ptr<Image> output = environment_.makeImage(convertToDepth(turned, job.bitsPerPixel));
  if (!reachStage(ProcessingStage::Writing, kWritingPercent)) return endCancelled();
  std::optional<int> scriptedStatus;
  {
    std::lock_guard lock(mutex_);
    if (!failures_.empty()) {
      scriptedStatus = failures_.front();
      failures_.pop_front();
      busy_ = false;
    }
  }
  if (scriptedStatus) {
    if (auto listener = delegate()) listener->imageOut(*scriptedStatus, "scripted", nullptr);
    return;
  }
  output->setSourceID(inputID);
  output->setProfilesUsed(job.basic, job.perfection);
  output->setImageMimeType(job.mimeType);
  output->setJpegQuality(job.jpegQuality);
  int status = kSuccess;
  const bool toFile =
      job.representation == kit::IMAGE_REP_FILE || job.representation == kit::IMAGE_REP_BOTH;
  if (toFile) {
    status = job.outputPath ? output->specifyFilePath(*job.outputPath) : kNoFilePath;
    if (status == kSuccess) status = output->imageWriteToFile();
    if (status == kSuccess && job.representation == kit::IMAGE_REP_FILE) output->clearImageBitmap();
  }
  lockedWrite(mutex_, busy_, false);
  if (auto listener = delegate())
    listener->imageOut(status, "", status == kSuccess ? output : nullptr);
}

void ImageProcessor::runStageHook(ProcessingStage stage) {
  if (const std::function<void(ProcessingStage)> hook = lockedRead(mutex_, stageHook_)) hook(stage);
}

bool ImageProcessor::goOnWith(ProcessingStage stage) {
  runStageHook(stage);
  return !lockedRead(mutex_, cancelled_);
}

int ImageProcessor::doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generateImage) {
  return doQuickAnalysis(std::move(image), generateImage, nullptr);
}

int ImageProcessor::doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generateImage,
                                    std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings>) {
  if (!image) return kInvalidParameter;
  QuickAnalysisOutcome outcome;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return kProcessorBusy;
    if (outcomes_.empty()) return kQuickAnalysisNotAvailable;
    outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    busy_ = true;
  }
  std::optional<platform::PlatformImage> picture =
      pictureOf(*image, environment_.platform().codec());
  kitThread_.post([this, image, generateImage, outcome = std::move(outcome),
                   picture = std::move(picture)]() mutable {
    waitWhileHeld();
    const std::string inputID = image->getImageID();
    for (int percent : kProgressSteps) {
      if (auto listener = delegate()) listener->analysisProgress(kSuccess, "", inputID, percent);
    }
    std::shared_ptr<kit::tvxQAFImage> analysed = image;
    if (generateImage && picture) {
      std::shared_ptr<Image> copy = environment_.makeImage(std::move(*picture));
      copy->setSourceID(inputID);
      copy->setQuickAnalysisFeedback(outcome.feedback);
      analysed = copy;
    } else if (auto* own = dynamic_cast<Image*>(image.get())) {
      own->setQuickAnalysisFeedback(outcome.feedback);
    }
    lockedWrite(mutex_, busy_, false);
    if (auto listener = delegate()) {
      listener->analysisComplete(outcome.status, "",
                                 outcome.status == kSuccess ? analysed : nullptr);
    }
  });
  return kSuccess;
}

void ImageProcessor::cancelProcessing() {
  std::lock_guard lock(mutex_);
  if (busy_) cancelled_ = true;
}

int ImageProcessor::processedImageRepresentation() const {
  return lockedRead(mutex_, representation_);
}
void ImageProcessor::setProcessedImageRepresentation(int representation) {
  lockedWrite(mutex_, representation_, representation);
}
int ImageProcessor::processedImageMimetype() const { return lockedRead(mutex_, mimeType_); }
void ImageProcessor::setProcessedImageMimetype(int mimeType) {
  lockedWrite(mutex_, mimeType_, mimeType);
}
int ImageProcessor::processedImageJpegQuality() const { return lockedRead(mutex_, jpegQuality_); }
void ImageProcessor::setProcessedImageJpegQuality(int quality) {
  lockedWrite(mutex_, jpegQuality_, quality);
}
std::shared_ptr<const kit::tvxQAFBasicSettingsProfile> ImageProcessor::basicSettingsProfile()
    const {
  return lockedRead(mutex_, basicProfile_);
}
void ImageProcessor::setBasicSettingsProfile(
    std::shared_ptr<const kit::tvxQAFBasicSettingsProfile> profile) {
  lockedWrite(mutex_, basicProfile_, std::move(profile));
}
std::shared_ptr<const kit::tvxQAFImagePerfectionProfile> ImageProcessor::imagePerfectionProfile()
    const {
  return lockedRead(mutex_, perfectionProfile_);
}
void ImageProcessor::setImagePerfectionProfile(
    std::shared_ptr<const kit::tvxQAFImagePerfectionProfile> profile) {
  lockedWrite(mutex_, perfectionProfile_, std::move(profile));
}

int ImageProcessor::specifyProcessedImageFilePath(const std::string& absolutePath) {
  if (absolutePath.empty()) return kInvalidParameter;
  std::lock_guard lock(mutex_);
  outputPath_ = absolutePath;
  return kSuccess;
}

std::optional<std::string> ImageProcessor::getProcesedImageFilePath() const {
  return lockedRead(mutex_, outputPath_);
}

void ImageProcessor::scriptQuickAnalysis(QuickAnalysisOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcomes_.push_back(std::move(outcome));
}

void ImageProcessor::scriptProcessingFailure(int status) {
  std::lock_guard lock(mutex_);
  failures_.push_back(status);
}

void ImageProcessor::onStage(std::function<void(ProcessingStage)> hook) {
  lockedWrite(mutex_, stageHook_, std::move(hook));
}

void ImageProcessor::hold() { lockedWrite(mutex_, held_, true); }

void ImageProcessor::release() {
  lockedWrite(mutex_, held_, false);
  released_.notify_all();
}

void ImageProcessor::waitWhileHeld() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return !held_; });
}

void ImageProcessor::stop() {
  release();
  kitThread_.stop();
}

}  // namespace webshell::standin
