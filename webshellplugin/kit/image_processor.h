// The capture kit's image processor: full processing of a picture into a new image, and quick
// analysis of a picture's quality. Results come later, on a kit thread, through the delegate.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/kit/geometry.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/profiles.h"
#include "webshellplugin/kit/quick_analysis.h"

namespace webshell::kit {

// Code of a start that the processor refuses because it is working already.
constexpr int kImageProcessorBusyCode = 20483;

// A property holder; the kit's factory makes it with its defaults.
class TVXImageProcessorConfiguration {
 public:
  std::optional<std::string> ippString;
  int rotateType = 0;        // a `Rotation`
  int outputColorDepth = 0;  // 1, 8 or 24
  int cropType = 0;          // 0 none, 1 auto, 2 tetragon
  int deskewType = 0;        // a `DeskewType`
  struct Dimensions {
    float shortEdge = 0, longEdge = 0;  // inches
  } documentDimensions;
  tvxQAFTetragon croppingTetragon;
  int outputDPI = 0;
  std::optional<std::string> advancedConfiguration;
  int targetFrameCropType = 0;  // a `TargetFrameCrop`
};

// Status 0 is success; the message is the kit's and is not relied on.
class tvxQADDelegate {
 public:
  virtual ~tvxQADDelegate() = default;
  virtual void imageOut(int status, const std::string& message,
                        std::shared_ptr<tvxQAFImage> outputImage) = 0;
  virtual void processProgress(int status, const std::string& message, const std::string& imageID,
                               int percent) = 0;
  virtual void analysisComplete(int status, const std::string& message,
                                std::shared_ptr<tvxQAFImage> outputImage) = 0;
  virtual void analysisProgress(int status, const std::string& message, const std::string& imageID,
                                int percent) = 0;
};

class tvxQAGImageProcessor {
 public:
  virtual ~tvxQAGImageProcessor() = default;

  // The delegate is not owned; a gone delegate gets nothing.
  virtual void setDelegate(std::weak_ptr<tvxQADDelegate> delegate) = 0;

  // 0 started, `kImageProcessorBusyCode` busy, else an error code.
  virtual int processImage(std::shared_ptr<tvxQAFImage> image) = 0;
  virtual int processImage(std::shared_ptr<tvxQAFImage> image,
                           std::shared_ptr<const TVXImageProcessorConfiguration> configuration) = 0;
  virtual int doQuickAnalysis(std::shared_ptr<tvxQAFImage> image, bool generateImage) = 0;
  virtual int doQuickAnalysis(std::shared_ptr<tvxQAFImage> image, bool generateImage,
                              std::shared_ptr<const tvxQAFQuickAnalysisSettings> settings) = 0;
  virtual void cancelProcessing() = 0;

  virtual int processedImageRepresentation() const = 0;
  virtual void setProcessedImageRepresentation(int representation) = 0;
  virtual int processedImageMimetype() const = 0;
  virtual void setProcessedImageMimetype(int mimeType) = 0;
  virtual int processedImageJpegQuality() const = 0;
  virtual void setProcessedImageJpegQuality(int quality) = 0;

  virtual std::shared_ptr<const tvxQAFBasicSettingsProfile> basicSettingsProfile() const = 0;
  virtual void setBasicSettingsProfile(std::shared_ptr<const tvxQAFBasicSettingsProfile>) = 0;
  virtual std::shared_ptr<const tvxQAFImagePerfectionProfile> imagePerfectionProfile() const = 0;
  virtual void setImagePerfectionProfile(std::shared_ptr<const tvxQAFImagePerfectionProfile>) = 0;

  virtual int specifyProcessedImageFilePath(const std::string& absolutePath) = 0;
  virtual std::optional<std::string> getProcesedImageFilePath() const = 0;
};

}  // namespace webshell::kit
