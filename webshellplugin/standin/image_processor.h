// The stand-in kit's image processor.
//
// Working: processing turns the picture by quarter turns (the configuration's rotate type, else
// the basic profile's rotation; "auto" leaves it), converts it to the output bit depth (1, 8 or
// 24 bits; other depths keep it), writes the output file when the output representation asks for
// one, and reports progress at 0, 50 and 100 per cent as it begins turning, converting and
// writing. A start while a processing or analysis runs answers 20483. A cancel is looked at as
// each of those stages begins: it ends the running processing there with the cancelled code and
// no image; once the output is written it comes too late. New processors output bitmaps as JPEG at
// quality 90, without profiles or a file path.
//
// Scripted: quick analysis answers each outcome that a test queued, in order; without one it
// answers the "not available" code and starts nothing. A processing ends with the failure status
// that a test queued, in order, and no image, while one is queued.
//
// A test may hold the kit thread: results then wait until it releases it, and the processor
// stays busy meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

class Environment;

// The steps of a processing: reading the picture in the start, on the caller's thread, then
// turning, converting and writing on the kit thread.
enum class ProcessingStage { Reading, Turning, Converting, Writing };

struct QuickAnalysisOutcome {
  int status = 0;
  kit::tvxQAFQuickAnalysisFeedback feedback;
};

class ImageProcessor : public kit::tvxQAGImageProcessor {
 public:
  explicit ImageProcessor(Environment& environment);
  ~ImageProcessor() override { stop(); }

  void setDelegate(std::weak_ptr<kit::tvxQADDelegate> delegate) override;
  int processImage(std::shared_ptr<kit::tvxQAFImage> image) override;
  int processImage(
      std::shared_ptr<kit::tvxQAFImage> image,
      std::shared_ptr<const kit::TVXImageProcessorConfiguration> configuration) override;
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generateImage) override;
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generateImage,
                      std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings> settings) override;
  void cancelProcessing() override;

  int processedImageRepresentation() const override;
  void setProcessedImageRepresentation(int representation) override;
  int processedImageMimetype() const override;
  void setProcessedImageMimetype(int mimeType) override;
  int processedImageJpegQuality() const override;
  void setProcessedImageJpegQuality(int quality) override;
  std::shared_ptr<const kit::tvxQAFBasicSettingsProfile> basicSettingsProfile() const override;
  void setBasicSettingsProfile(std::shared_ptr<const kit::tvxQAFBasicSettingsProfile>) override;
  std::shared_ptr<const kit::tvxQAFImagePerfectionProfile> imagePerfectionProfile() const override;
  void setImagePerfectionProfile(std::shared_ptr<const kit::tvxQAFImagePerfectionProfile>) override;
  int specifyProcessedImageFilePath(const std::string& absolutePath) override;
  std::optional<std::string> getProcesedImageFilePath() const override;

  void scriptQuickAnalysis(QuickAnalysisOutcome outcome);
  void scriptProcessingFailure(int status);
  void hold();
  void release();
  // Runs as each stage begins, before a cancel is looked at, on the stage's thread.
  void onStage(std::function<void(ProcessingStage)> hook);
  void drain() { kitThread_.drain(); }
  std::size_t pending() const { return kitThread_.pending(); }
  void stop();

 private:
  struct Job;
  int start(std::shared_ptr<kit::tvxQAFImage> image,
            std::shared_ptr<const kit::TVXImageProcessorConfiguration> configuration);
  void process(Job job);
  void runStageHook(ProcessingStage stage);
  bool goOnWith(ProcessingStage stage);
  void waitWhileHeld();
  std::shared_ptr<kit::tvxQADDelegate> delegate() const;

  Environment& environment_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  bool busy_ = false;
  bool cancelled_ = false;
  std::weak_ptr<kit::tvxQADDelegate> delegate_;
  int representation_;
  int mimeType_;
  int jpegQuality_ = 90;
  std::shared_ptr<const kit::tvxQAFBasicSettingsProfile> basicProfile_;
  std::shared_ptr<const kit::tvxQAFImagePerfectionProfile> perfectionProfile_;
  std::optional<std::string> outputPath_;
  std::deque<QuickAnalysisOutcome> outcomes_;
  std::deque<int> failures_;
  std::function<void(ProcessingStage)> stageHook_;
  WorkerThreads kitThread_{ThreadRole::Kit, 1};
};

}  // namespace webshell::standin
