/*
 * Routes a page action to the object that executes it and turns that object's answers into plugin
 * results. `execute` finds the action's row, refuses arguments nested too deep, logs a few
 * actions, then gets the family's object through its factory and hands it the row's method with
 * the command. The factories set this dispatcher as delegate on the way out, so it must be done
 * before the command is performed. Answers return through the two send operations, which choose
 * the result's form by testing the value's kind in a fixed order.
 */
#include "webshellplugin/plugin/tvx_plugin.h"

#include <algorithm>
#include <unordered_map>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/documents/document_types.h"
#include "webshellplugin/bridge/documents/documents.h"
#include "webshellplugin/bridge/documents/pages.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/extraction/on_device_extraction.h"
#include "webshellplugin/bridge/extraction/quick_extractor.h"
#include "webshellplugin/bridge/glare/glare_remover.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/nfc/nfc_reader.h"
#include "webshellplugin/bridge/plugin_callback.h"
#include "webshellplugin/bridge/servers/capture_server.h"
#include "webshellplugin/bridge/servers/project_providers.h"
#include "webshellplugin/bridge/servers/server_extractor.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"
#include "webshellplugin/bridge/utilities/utilities.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::plugin {

namespace {

using bridge::PluginCallback;

// The index is built once, at the first call, and later calls only search it. It holds pointers to
// the table's rows and views of their names, so the table must stay in place for the life of the
// program. If an action is listed twice, `emplace` keeps the first row.
const ActionRow* findAction(std::string_view action) {
  static const std::unordered_map<std::string_view, const ActionRow*> index = [] {
    std::unordered_map<std::string_view, const ActionRow*> rows;
    for (const ActionRow& row : actionTable()) rows.emplace(row.action, &row);
    return rows;
  }();
  const auto row = index.find(action);
  return row == index.end() ? nullptr : row->second;
}

// The image processor's actions that leave a trace line before they are forwarded.
struct TracedAction {
  std::string_view action;
  std::string_view line;  // "%@" stands for the command's arguments
};

// A row here has an effect only when its action is in the action table too, because `execute`
// turns unknown actions away before it traces.
constexpr TracedAction kTracedActions[] = {
    {"qagSpecifyProcessedImageFilePath", "qagSpecifyProcessedImageFilePath\n"},
    {"qagImageProcessorAddImageOutEventListener", "qagImageProcessorAddImageOutEventListener\n"},
    {"qagImageProcessorAddProcessProgressListener", "qagImageProcessorAddProcessProgressListener"},
    {"qagImageProcessorDoQuickAnalysis", "Plugin %@\n"},
};

}  // namespace

// Called in this destructor's body, while the send operations still resolve to this class and its
// members are intact; in a base destructor it would come too late for an answer under way.
tvxPlugin::~tvxPlugin() { endAnswers(); }

bool tvxPlugin::execute(std::string_view action, const host::Command& command) {
  const ActionRow* row = findAction(action);
  // An action without a row is the one case that returns false; from here on the action counts as
  // handled, even when the answer is a failure.
  if (!row) return false;
  // No page nests that deep.
  if (std::ranges::any_of(command->arguments, platform::nestsTooDeep)) {
    sendFailureCallBack(host::Value(bridge::kParametersIncorrect), command->callbackId);
    return true;
  }
  traceAction(action, *command);
  // Without an object for the family, the command is dropped with no answer, and the action still
  // counts as handled.
  if (bridge::ActionTarget* target = sharedObject(row->family))
    target->perform(row->method, command);
  return true;
}

void tvxPlugin::traceAction(std::string_view action, const host::InvokedCommand& command) {
  for (const TracedAction& traced : kTracedActions) {
    if (traced.action != action) continue;
    // The text is put together inside the callable, so the cost of describing the arguments arises
    // only if the logging runs it.
    services_.logging().logLazily([&] {
      std::string line(traced.line);
      // The placeholder is replaced once, in a copy of the line: "Plugin %@" becomes "Plugin "
      // followed by the described arguments. Lines without a placeholder go out as they stand.
      if (const std::size_t at = line.find("%@"); at != std::string::npos) {
        line.replace(at, 2, platform::description(host::Value(command.arguments)));
      }
      return line;
    });
  }
}

// The switch has no default, so a compiler that checks enum switches can point out a family added
// without a case. The null at the end is reached only by a value that is no enumerator.
bridge::ActionTarget* tvxPlugin::sharedObject(Family family) {
  switch (family) {
    case Family::Utility:
      return createUtilityObject();
    case Family::AppStats:
      return createAppStatsObject();
    case Family::CaptureServer:
      return createCaptureServerObject();
    case Family::ServerExtractor:
      return createServerExtractorObject();
    case Family::DocumentType:
      return createDocumentTypeObject();
    case Family::Document:
      return createDocumentObject();
    case Family::Page:
      return createPageObject();
    case Family::ImageCaptureControl:
      return createImageCaptureControlObject();
    case Family::BarcodeCaptureControl:
      return createBarcodeCaptureControlObject();
    case Family::ImageReviewEdit:
      return createImageReviewEditObject();
    case Family::Engines:
      return createEnginesObject();
    case Family::OnDeviceExtraction:
      return createOnDeviceExtractionObject();
    case Family::ServerProjectProvider:
      return createServerProjectProviderObject();
    case Family::LocalProjectProvider:
      return createLocalProjectProviderObject();
    case Family::BundleCacheProvider:
      return createBundleCacheProviderObject();
    case Family::ImageArray:
      return createImageArraayObject();
    case Family::GlareRemover:
      return createGlareRemover();
    case Family::QuickExtractor:
      return createQuickExtractorObject();
    case Family::NFCReader:
      return createNFCReaderObject();
  }
  return nullptr;
}

// The delegate is set anew at each request, not once: the objects are shared and outlast a
// dispatcher, so answers go to the dispatcher that asked for the object last. Null passes through
// unchanged.
bridge::ActionTarget* tvxPlugin::delegateOf(bridge::ActionTarget* target) {
  if (target) target->setDelegate(this);
  return target;
}

// The web view goes first, so that the control's views go over the page that sent the action.
bridge::ActionTarget* tvxPlugin::viewControl(controls::ViewControl* control) {
  if (control) control->setPluginWebView(webView());
  return delegateOf(control);
}

// The services hand out references, so the factories built on them cannot return null; the three
// that go through `viewControl` can.
bridge::ActionTarget* tvxPlugin::createUtilityObject() {
  return delegateOf(&services_.utilities());
}
bridge::ActionTarget* tvxPlugin::createEnginesObject() { return delegateOf(&services_.engines()); }
bridge::ActionTarget* tvxPlugin::createImageArraayObject() {
  return delegateOf(&services_.imageArray());
}
bridge::ActionTarget* tvxPlugin::createImageCaptureControlObject() {
  return viewControl(controls_.imageCaptureControl());
}
bridge::ActionTarget* tvxPlugin::createBarcodeCaptureControlObject() {
  return viewControl(controls_.barcodeCaptureControl());
}
bridge::ActionTarget* tvxPlugin::createImageReviewEditObject() {
  return viewControl(controls_.imageReviewEditControl());
}
bridge::ActionTarget* tvxPlugin::createDocumentTypeObject() {
  return delegateOf(&services_.documentTypes());
}
bridge::ActionTarget* tvxPlugin::createDocumentObject() {
  return delegateOf(&services_.documents());
}
bridge::ActionTarget* tvxPlugin::createPageObject() { return delegateOf(&services_.pages()); }
bridge::ActionTarget* tvxPlugin::createServerExtractorObject() {
  return delegateOf(&services_.serverExtractor());
}
bridge::ActionTarget* tvxPlugin::createCaptureServerObject() {
  return delegateOf(&services_.captureServer());
}
bridge::ActionTarget* tvxPlugin::createBundleCacheProviderObject() {
  return delegateOf(&services_.bundleCache());
}
bridge::ActionTarget* tvxPlugin::createLocalProjectProviderObject() {
  return delegateOf(&services_.localProjectProvider());
}
bridge::ActionTarget* tvxPlugin::createServerProjectProviderObject() {
  return delegateOf(&services_.serverProjectProvider());
}

bridge::ActionTarget* tvxPlugin::createOnDeviceExtractionObject() {
  return delegateOf(&services_.onDeviceExtraction());
}
bridge::ActionTarget* tvxPlugin::createQuickExtractorObject() {
  return delegateOf(&services_.quickExtractor());
}
bridge::ActionTarget* tvxPlugin::createAppStatsObject() {
  return delegateOf(&services_.appStatistics());
}
bridge::ActionTarget* tvxPlugin::createNFCReaderObject() {
  return delegateOf(&services_.nfcReader());
}
bridge::ActionTarget* tvxPlugin::createGlareRemover() {
  return delegateOf(&services_.glareRemover());
}

// Numbers travel as 32-bit integers: a fraction is cut off, a flag is 0 or 1.
void tvxPlugin::sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) {
  // The value is the function's own copy, so the branches below may move its contents out. Each
  // branch returns, so exactly one result is sent for a call.
  if (const host::Bytes* bytes = value.asBytes()) {
    return PluginCallback::sendSuccessMessageData(*bytes, callbackId, *this);
  }
  if (value.isNumber()) {
    // The two kinds of number narrow differently. A stored integer is cast, which keeps its low 32
    // bits, so 4294967297 goes out as 1; any other number goes through `saturatingInt32`, by its
    // name held at the limits of the range.
    const std::int32_t number = value.asInteger() ? static_cast<std::int32_t>(*value.asInteger())
                                                  : platform::saturatingInt32(value.number());
    return PluginCallback::sendSuccessMessageInt(number, callbackId, *this);
  }
  if (host::Array* array = value.asArray()) {
    return PluginCallback::sendSuccessMessageArray(std::move(*array), callbackId, *this);
  }
  if (host::Dictionary* dictionary = value.asDictionary()) {
    return PluginCallback::sendSuccessMessageDictionary(std::move(*dictionary), callbackId, *this);
  }
  if (value.isNull()) {
    // A string answer that is none: the page's callback gets no message.
    host::PluginResult result = host::PluginResult::resultWithStatus(host::ResultStatus::Ok);
    result.setKeepCallbackAsBool(true);
    bridge::BlockAnswers::note(callbackId);
    return commandDelegate().sendPluginResult(std::move(result), callbackId);
  }
  // Strings go out as they are; a value of any kind not matched above is sent as its description.
  std::string text = value.isString() ? std::move(*value.asString()) : platform::description(value);
  PluginCallback::sendSuccessMessageString(std::move(text), callbackId, *this);
}

// Only strings and dictionaries keep their form in a failure. Numbers, arrays, bytes and null,
// which have branches of their own in a success, all go out here as descriptive text.
void tvxPlugin::sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) {
  if (const std::string* text = value.asString()) {
    return PluginCallback::sendErrorMessageString(*text, callbackId, *this);
  }
  if (host::Dictionary* dictionary = value.asDictionary()) {
    return PluginCallback::sendErrorMessageDictionary(std::move(*dictionary), callbackId, *this);
  }
  PluginCallback::sendErrorMessageString(platform::description(value), callbackId, *this);
}

}  // namespace webshell::plugin
