#include "webshellplugin/bridge/engines/engines.h"

#include <algorithm>
#include <exception>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/engines/processor_settings.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/app_paths.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGEngines> kMethods[] = {
    {"setImageProcessorOptions", &tvxPGEngines::setImageProcessorOptions},
    {"getImageProcessorOptions", &tvxPGEngines::getImageProcessorOptions},
    {"specifyProcessedImageFilePath", &tvxPGEngines::specifyProcessedImageFilePath},
    {"getProcessedImageFilePath", &tvxPGEngines::getProcessedImageFilePath},
    {"processImage", &tvxPGEngines::processImage},
    {"cancelImageProcess", &tvxPGEngines::cancelImageProcess},
    {"addImageOutEventListener", &tvxPGEngines::addImageOutEventListener},
    {"removeImageOutEventListener", &tvxPGEngines::removeImageOutEventListener},
    {"addProcessProgressListener", &tvxPGEngines::addProcessProgressListener},
    {"removeProcessProgressListener", &tvxPGEngines::removeProcessProgressListener},
    {"doQuickAnalysis", &tvxPGEngines::doQuickAnalysis},
    {"doQuickAnalysisWithSettings", &tvxPGEngines::doQuickAnalysisWithSettings},
    {"addAnalysisCompleteListener", &tvxPGEngines::addAnalysisCompleteListener},
    {"removeAnalysisCompleteListener", &tvxPGEngines::removeAnalysisCompleteListener},
    {"addAnalysisProgressListener", &tvxPGEngines::addAnalysisProgressListener},
    {"removeAnalysisProgressListener", &tvxPGEngines::removeAnalysisProgressListener},
};

constexpr std::string_view kNoActiveProcess = "There is no active process to cancel.";
constexpr double kBestJpegQuality = 1;

host::Dictionary busyAnswer() {
  return {{"ErrorMsg", "Image processor is busy for page process"},
          {"ErrorDesc",
           "Another thread is calling the image processor for page process operation. Application "
           "can either retry after certain period of time, or cancel the operation."}};
}

}  // namespace

std::shared_ptr<tvxPGEngines> tvxPGEngines::make(Services& services) {
  auto engines = std::make_shared<tvxPGEngines>(services);
  engines->configuration_.set(services.environment().newImageProcessorConfiguration());
  // A path that the kit holds already is the page's: the kit writes at a private name for it. A
  // private name that earlier services gave the kit is no page's.
  const std::optional<std::string> path = engines->processor_.getProcesedImageFilePath();
  if (path && !platform::leadsIntoPrivateFolder(*path, services.platform().paths().temporary()))
    (void)engines->outputs_.specify(*path, engines->fileOutput());
  return engines;
}

tvxPGEngines::tvxPGEngines(Services& services)
    : services_(services),
      presence_(services.presence()),
      processor_(services.environment().imageProcessorInstance()) {}

bool tvxPGEngines::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGEngines>(*this, kMethods, method, command);
}

void tvxPGEngines::sendCode(int code, const host::Command& command) {
  sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void tvxPGEngines::answerStart(int code, const host::Command& command) {
  if (code == kit::kImageProcessorBusyCode)
    return delegate_.failure(busyAnswer(), command->callbackId);
  sendCode(code, command);
}

void tvxPGEngines::processImage(const host::Command& command) {
  const std::string* imageID = firstString(*command);
  if (!imageID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::tvxQAFImage> image = services_.imageArray().getImageObjectWithID(*imageID);
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);

  // The start takes its place in the output's file as it arrives, and goes to the kit at once in
  // a background block of its own.
  std::shared_ptr<OutputShares::Entry> entry;
  try {
    std::optional<OutputShares::Entry> started = outputs_.start(fileOutput());
    // A file output with no private name to write at: the kit is never handed none.
    if (!started) return sendCode(kit::kFileWriteFailedCode, command);
    entry = std::make_shared<OutputShares::Entry>(std::move(*started));
  } catch (...) {
    // No private name could be drawn: the start leaves no run, and fails as a start's block does.
    return startFailure(command, "qagProcessImage")(textOfExceptionInFlight());
  }
  auto pending = std::make_shared<PendingStart>(shared_from_this());
  tvxHelperMethods::runInBackground(
      services_,
      [this, command, image = std::move(image), entry, pending](Presence::Visit& visit) {
        processor_.setDelegate(weak_from_this());
        callProcessor(command, image, *entry, *pending, visit);
      },
      startFailure(command, "qagProcessImage"));
}

bool tvxPGEngines::fileOutput() const {
  const int representation = processor_.processedImageRepresentation();
  return representation == kit::IMAGE_REP_FILE || representation == kit::IMAGE_REP_BOTH;
}

BlockFailure tvxPGEngines::startFailure(const host::Command& command, std::string_view action) {
  return failureAnswer(services_.logging(), delegate_, action, kParametersIncorrect,
                       command->callbackId);
}

void tvxPGEngines::callProcessor(const host::Command& command,
                                 const std::shared_ptr<kit::tvxQAFImage>& image,
                                 OutputShares::Entry& entry, PendingStart& pending,
                                 Presence::Visit& visit) {
  const std::optional<Configuration> configuration = configuration_.get();
  kit::tvxQAGImageProcessor& processor = processor_;
  int code = 0;
  std::exception_ptr thrown;
  // The start's name and its call go to the kit with no lock held: no start waits for another's.
  const std::optional<std::string> name = entry.entering();
  // The services may go while the kit works, and their runs with them: the start then touches
  // nothing as the kit returns.
  const bool stayed = visit.outside([&] {
    try {
      if (name) (void)processor.specifyProcessedImageFilePath(*name);
      code = configuration && *configuration ? processor.processImage(image, *configuration)
                                             : processor.processImage(image);
    } catch (...) {
      thrown = std::current_exception();
    }
  });
  if (!stayed) return entry.forget();
  // A start that threw ends as refused once its failure has been answered, as the entry goes.
  if (thrown) std::rethrow_exception(thrown);
  const std::function<void()> afterAnswer = entry.returned(code == 0);
  if (code == 0) {
    // Cancels that waited for this start reach the processor before the page hears of it.
    pending.end(true);
    answerStart(code, command);
  } else {
    answerStart(code, command);
    pending.end(false);
  }
  afterAnswer();
}

bool tvxPGEngines::isProcessing() const { return outputs_.underWay(); }

void tvxPGEngines::cancelImageProcess(const host::Command& command) {
  bool underWay = false;
  {
    std::lock_guard lock(startsMutex_);
    underWay = outputs_.underWay();
    // A cancel sent after starts that have not been answered yet is meant for their runs.
    if (!underWay && !unansweredStarts_.empty())
      return waitingCancels_.push_back(WaitingCancel{command, unansweredStarts_});
  }
  if (!underWay) return sendFailureText(delegate_, kNoActiveProcess, command->callbackId);
  processor_.setDelegate(weak_from_this());
  processor_.cancelProcessing();
}

tvxPGEngines::PendingStart::PendingStart(const std::shared_ptr<tvxPGEngines>& engines)
    : engines_(engines) {
  std::lock_guard lock(engines->startsMutex_);
  id_ = engines->nextStart_++;
  engines->unansweredStarts_.push_back(id_);
}

tvxPGEngines::PendingStart::~PendingStart() { end(false); }

void tvxPGEngines::PendingStart::end(bool accepted) {
  if (ended_.exchange(true)) return;
  if (const std::shared_ptr<tvxPGEngines> engines = engines_.lock())
    engines->startEnded(id_, accepted);
}

// A cancel that waited for the start goes to the processor when the start is accepted, while a
// run is under way, and is refused once every start it waited for has been refused; what later
// starts do is not its concern.
void tvxPGEngines::startEnded(std::uint64_t start, bool accepted) {
  // A start dropped as the services go takes the cancels that waited for it along, unanswered.
  const Presence::Visit visit(presence_);
  if (!visit) return;
  std::vector<host::Command> cancels;
  bool reaches = false;
  {
    std::lock_guard lock(startsMutex_);
    std::erase(unansweredStarts_, start);
    reaches = accepted && outputs_.underWay();
    for (auto waiting = waitingCancels_.begin(); waiting != waitingCancels_.end();) {
      if (std::erase(waiting->starts, start) == 0 || (!accepted && !waiting->starts.empty())) {
        ++waiting;
        continue;
      }
      cancels.push_back(std::move(waiting->command));
      waiting = waitingCancels_.erase(waiting);
    }
  }
  if (reaches && !cancels.empty()) processor_.setDelegate(weak_from_this());
  // Called as a start ends, or as its block goes: what a cancel's answer throws ends here.
  for (const host::Command& cancel : cancels) {
    guardDelivery("qagCancelImageProcess", [&] {
      if (reaches) return processor_.cancelProcessing();
      sendFailureText(delegate_, kNoActiveProcess, cancel->callbackId);
    });
  }
}

void tvxPGEngines::doQuickAnalysis(const host::Command& command) {
  startQuickAnalysis(command, false);
}

void tvxPGEngines::doQuickAnalysisWithSettings(const host::Command& command) {
  startQuickAnalysis(command, true);
}

void tvxPGEngines::startQuickAnalysis(const host::Command& command, bool withSettings) {
  const host::Dictionary* argument = firstDictionary(*command);
  const auto isNullEntry = [&](std::string_view key) {
    const host::Value* entry =
        argument->find(key) == argument->end() ? nullptr : &argument->find(key)->second;
    return entry && entry->isNull();
  };
  if (!argument || isNullEntry("imageID") || isNullEntry("generateOutputImage") ||
      (withSettings && isNullEntry("settings"))) {
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  }
  const std::string* imageID = stringEntry(*argument, "imageID");
  std::shared_ptr<kit::tvxQAFImage> image =
      imageID ? services_.imageArray().getImageObjectWithID(*imageID) : nullptr;
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  const host::Value* generate = presentEntry(*argument, "generateOutputImage");
  const bool generateImage = generate && platform::boolValue(*generate);

  std::shared_ptr<kit::tvxQAFQuickAnalysisSettings> settings;
  if (withSettings) {
    settings = services_.environment().newQuickAnalysisSettings();
    if (const host::Value* given = presentEntry(*argument, "settings")) {
      const host::Dictionary* dictionary = given->asDictionary();
      if (!dictionary) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
      readQuickAnalysisSettings(*dictionary, *settings);
    }
  }

  tvxHelperMethods::runInBackground(
      services_,
      [this, command, image, generateImage, settings](Presence::Visit& visit) {
        processor_.setDelegate(weak_from_this());
        kit::tvxQAGImageProcessor& processor = processor_;
        int code = 0;
        // The services may go while the kit works: the start then touches nothing as it returns.
        if (!visit.outside([&] {
              code = settings ? processor.doQuickAnalysis(image, generateImage, settings)
                              : processor.doQuickAnalysis(image, generateImage);
            })) {
          return;
        }
        answerStart(code, command);
      },
      startFailure(command, withSettings ? "qagImageProcessorDoQuickAnalysisWithSettings"
                                         : "qagImageProcessorDoQuickAnalysis"));
}

void tvxPGEngines::addImageOutEventListener(const host::Command& command) {
  imageOutListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeImageOutEventListener(const host::Command& command) {
  imageOutListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::addProcessProgressListener(const host::Command& command) {
  processProgressListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeProcessProgressListener(const host::Command& command) {
  processProgressListener_.clear();
  // This one answer goes through the main queue.
  std::weak_ptr<tvxPGEngines> self = weak_from_this();
  services_.platform().mainQueue().async([self, command] {
    if (auto engines = self.lock())
      engines->delegate_.success(eventUnregistered(), command->callbackId);
  });
}

void tvxPGEngines::addAnalysisCompleteListener(const host::Command& command) {
  analysisCompleteListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeAnalysisCompleteListener(const host::Command& command) {
  analysisCompleteListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::addAnalysisProgressListener(const host::Command& command) {
  analysisProgressListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeAnalysisProgressListener(const host::Command& command) {
  analysisProgressListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::sendToListener(const ListenerSlot<host::Command>& listener, bool success,
                                  host::Value value) {
  const std::optional<host::Command> command = listener.get();
  if (!command) return;
  if (success) {
    delegate_.success(std::move(value), (*command)->callbackId);
  } else {
    delegate_.failure(std::move(value), (*command)->callbackId);
  }
}

void tvxPGEngines::guardDelivery(std::string_view event, const std::function<void()>& deliver) {
  try {
    deliver();
  } catch (...) {
    try {
      services_.logging().logLazily([&] {
        return std::string(event) + " ended by an exception: " + textOfExceptionInFlight() + "\n";
      });
    } catch (...) {
      // Not even the line could be written; the kit's thread goes on all the same.
    }
  }
}

// Each result, from a kit thread, touches nothing once the services have begun to go. It reaches
// the listener once its output is in the page's file, or its failure is final.
void tvxPGEngines::imageOut(int status, const std::string&,
                            std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  // Every result ends its run, heard or not, so that a cancel after the last one is refused.
  outputs_.settle(status == 0, outputImage, [this, status, outputImage](bool lost) {
    deliverImageOut(status, outputImage, lost);
  });
}

void tvxPGEngines::deliverImageOut(int status, std::shared_ptr<kit::tvxQAFImage> outputImage,
                                   bool lost) {
  tvxPGLoggingInternal& logging = services_.logging();
  guardDelivery("imageOut", [&] {
    logging.log("imageOut delegate method\n");
    if (!imageOutListener_.isSet()) {
      return logging.log("No image out listener or listener removed\n");
    }
    kit::tvxError& errors = services_.environment().errors();
    // A success whose output could not take the page's path failed to write its file.
    const int code = status != 0 ? status : lost ? kit::kFileWriteFailedCode : 0;
    if (code != 0) {
      return sendToListener(imageOutListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
    }
    if (!outputImage) return;
    logging.log("imageOut SUCCESS\n");
    const std::string imageID = outputImage->getImageID();
    tvxImageArray& store = services_.imageArray();
    store.addImageToDictionary(std::move(outputImage));
    sendToListener(imageOutListener_, true, eventRaised(store.getImagePropertiesWithID(imageID)));
  });
}

void tvxPGEngines::processProgress(int status, const std::string&, const std::string&,
                                   int percent) {
  const Presence::Visit visit(presence_);
  if (!visit || !processProgressListener_.isSet()) return;
  guardDelivery("processProgress", [&] {
    services_.logging().logLazily(
        [&] { return "process percentage  = " + std::to_string(percent) + "\n"; });
    if (status != 0) {
      return sendToListener(processProgressListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    sendToListener(processProgressListener_, true, eventRaised({{"ProgressPercent", percent}}));
  });
}

void tvxPGEngines::analysisComplete(int status, const std::string&,
                                    std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  guardDelivery("analysisComplete", [&] {
    if (!analysisCompleteListener_.isSet()) {
      return services_.logging().log("No analysisComplete listener or listener removed\n");
    }
    if (status != 0) {
      return sendToListener(analysisCompleteListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    if (outputImage) sendToListener(analysisCompleteListener_, true, analysisEvent(outputImage));
  });
}

host::Dictionary tvxPGEngines::analysisEvent(std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const std::string imageID = outputImage->getImageID();
  const kit::tvxQAFQuickAnalysisFeedback feedback = outputImage->imageQuickAnalysisFeedback();
  tvxImageArray& store = services_.imageArray();
  store.addImageToDictionary(std::move(outputImage));

  std::string reviewImage;
  if (feedback.quickReviewUIImage && !feedback.quickReviewUIImage->empty()) {
    reviewImage = platform::base64Encode(
        services_.platform().codec().encodeJpeg(*feedback.quickReviewUIImage, kBestJpegQuality));
  }
  host::Dictionary event{
      {"image", store.getImagePropertiesWithID(imageID)},
      {"QuickAnalysisFeedback", host::Dictionary{{"imageID", imageID},
                                                 {"blurry", feedback.isBlurry},
                                                 {"overSaturated", feedback.isOverSaturated},
                                                 {"underSaturated", feedback.isUnderSaturated},
                                                 {"glareDetected", feedback.isGlareDetected}}},
      {"viewBoundariesImage", std::move(reviewImage)},
      {"BoundingTetragon", cornerDictionary(feedback.tetragonCorners, CornerNumbers::Single)},
  };
  return eventRaised(std::move(event));
}

void tvxPGEngines::analysisProgress(int status, const std::string&, const std::string&,
                                    int percent) {
  const Presence::Visit visit(presence_);
  if (!visit || !analysisProgressListener_.isSet()) return;
  guardDelivery("analysisProgress", [&] {
    if (status != 0) {
      return sendToListener(analysisProgressListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    services_.logging().logLazily(
        [&] { return "Analysis Process Percentage = " + std::to_string(percent) + "\n"; });
    sendToListener(analysisProgressListener_, true,
                   eventRaised({{"AnalysisProgressPercent", percent}}));
  });
}

}  // namespace webshell::bridge
