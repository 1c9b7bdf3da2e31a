// The main plugin class: the entry of every page action. It takes the shared object of the
// action's family, makes itself that object's delegate (handing a view control the web view
// first) and forwards the command unchanged; it checks and answers nothing itself. Answers come
// back through its two delegate operations, which pick the result's form by the value's kind;
// answers for a dispatcher that has gone reach nothing.
#pragma once

#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/host/plugin.h"
#include "webshellplugin/plugin/action_table.h"

namespace webshell::plugin {

class tvxPlugin : public host::Plugin, public bridge::tvxPluginProtocol {
 public:
  tvxPlugin(host::CommandDelegate& commandDelegate, std::shared_ptr<platform::WebView> webView,
            bridge::Services& services, controls::Controls& controls)
      : host::Plugin(commandDelegate, std::move(webView)),
        services_(services),
        controls_(controls) {}
  // The shared objects stay for the next page: from here on they answer nothing through this
  // dispatcher, and it goes once the answers under way through it on other threads have been
  // handed to the host: a delivery that waits for the closing thread holds the close with it.
  ~tvxPlugin() override;

  bool execute(std::string_view action, const host::Command& command) override;

  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override;
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override;

  // The factories: each answers its family's shared object with this dispatcher as its delegate,
  // or none while the family has no object.
  bridge::ActionTarget* createUtilityObject();
  bridge::ActionTarget* createAppStatsObject();
  bridge::ActionTarget* createCaptureServerObject();
  bridge::ActionTarget* createServerExtractorObject();
  bridge::ActionTarget* createDocumentTypeObject();
  bridge::ActionTarget* createDocumentObject();
  bridge::ActionTarget* createPageObject();
  bridge::ActionTarget* createImageCaptureControlObject();
  bridge::ActionTarget* createBarcodeCaptureControlObject();
  bridge::ActionTarget* createImageReviewEditObject();
  bridge::ActionTarget* createEnginesObject();
  bridge::ActionTarget* createOnDeviceExtractionObject();
  bridge::ActionTarget* createServerProjectProviderObject();
  bridge::ActionTarget* createLocalProjectProviderObject();
  bridge::ActionTarget* createBundleCacheProviderObject();
  bridge::ActionTarget* createImageArraayObject();
  bridge::ActionTarget* createGlareRemover();
  bridge::ActionTarget* createQuickExtractorObject();
  bridge::ActionTarget* createNFCReaderObject();

 private:
  bridge::ActionTarget* sharedObject(Family family);
  bridge::ActionTarget* delegateOf(bridge::ActionTarget* target);
  bridge::ActionTarget* viewControl(controls::ViewControl* control);
  void traceAction(std::string_view action, const host::InvokedCommand& command);

  bridge::Services& services_;
  controls::Controls& controls_;
};

}  // namespace webshell::plugin
