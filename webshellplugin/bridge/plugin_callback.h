// The plugin results that answers leave by: each sets the keep-callback flag, so the page's
// callback stays registered for later events, and goes through the plugin's command delegate,
// counted as answered for the background block that sends it (`BlockAnswers`).
#pragma once

#include <cstdint>

#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/host/plugin.h"

namespace webshell::bridge {

struct PluginCallback {
  static void sendErrorMessageString(std::string message, const CallbackId& callbackId,
                                     host::Plugin& plugin);
  static void sendErrorMessageDictionary(host::Dictionary message, const CallbackId& callbackId,
                                         host::Plugin& plugin);
  static void sendSuccessMessageString(std::string message, const CallbackId& callbackId,
                                       host::Plugin& plugin);
  static void sendSuccessMessageDictionary(host::Dictionary message, const CallbackId& callbackId,
                                           host::Plugin& plugin);
  static void sendSuccessMessageArray(host::Array message, const CallbackId& callbackId,
                                      host::Plugin& plugin);
  static void sendSuccessMessageBool(bool message, const CallbackId& callbackId,
                                     host::Plugin& plugin);
  static void sendSuccessMessageInt(std::int32_t message, const CallbackId& callbackId,
                                    host::Plugin& plugin);
  static void sendSuccessMessageData(host::Bytes message, const CallbackId& callbackId,
                                     host::Plugin& plugin);
};

}  // namespace webshell::bridge
