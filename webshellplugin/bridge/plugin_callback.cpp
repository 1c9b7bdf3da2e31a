#include "webshellplugin/bridge/plugin_callback.h"

namespace webshell::bridge {

namespace {

using host::PluginResult;
using host::ResultStatus;

void send(PluginResult result, const CallbackId& callbackId, host::Plugin& plugin) {
  result.setKeepCallbackAsBool(true);
  BlockAnswers::note(callbackId);
  plugin.commandDelegate().sendPluginResult(std::move(result), callbackId);
}

}  // namespace

void PluginCallback::sendErrorMessageString(std::string message, const CallbackId& callbackId,
                                            host::Plugin& plugin) {
  send(PluginResult::resultWithStatus(ResultStatus::Error, std::move(message)), callbackId, plugin);
}

void PluginCallback::sendErrorMessageDictionary(host::Dictionary message,
                                                const CallbackId& callbackId,
                                                host::Plugin& plugin) {
  send(PluginResult::resultWithStatus(ResultStatus::Error, std::move(message)), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageString(std::string message, const CallbackId& callbackId,
                                              host::Plugin& plugin) {
  send(PluginResult::resultWithStatus(ResultStatus::Ok, std::move(message)), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageDictionary(host::Dictionary message,
                                                  const CallbackId& callbackId,
                                                  host::Plugin& plugin) {
  send(PluginResult::resultWithStatus(ResultStatus::Ok, std::move(message)), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageArray(host::Array message, const CallbackId& callbackId,
                                             host::Plugin& plugin) {
  send(PluginResult::resultWithStatus(ResultStatus::Ok, std::move(message)), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageBool(bool message, const CallbackId& callbackId,
                                            host::Plugin& plugin) {
  send(PluginResult::resultWithStatusBool(ResultStatus::Ok, message), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageInt(std::int32_t message, const CallbackId& callbackId,
                                           host::Plugin& plugin) {
  send(PluginResult::resultWithStatusInt(ResultStatus::Ok, message), callbackId, plugin);
}

void PluginCallback::sendSuccessMessageData(host::Bytes message, const CallbackId& callbackId,
                                            host::Plugin& plugin) {
  send(PluginResult::resultWithStatusArrayBuffer(ResultStatus::Ok, std::move(message)), callbackId,
       plugin);
}

}  // namespace webshell::bridge
