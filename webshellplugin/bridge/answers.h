// The answers that every service shares: the common failure texts, the error dictionary of a
// kit code, the code answer and the listener answers.
#pragma once

#include <string>
#include <string_view>

#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/errors.h"
#include "webshellplugin/platform/queues.h"

namespace webshell::bridge {

inline constexpr std::string_view kParametersIncorrect =
    "The parameters you have sent are incorrect.";
inline constexpr std::string_view kImageIdNotValid = "The image id you have sent is not valid.";
inline constexpr std::string_view kNoObjectFound = "No object found";

// {"ErrorMsg", "ErrorDesc"} of a kit code, from the kit's error table.
struct tvxError2Dictionary {
  static host::Dictionary getDictionaryFromErrorCode(kit::tvxError& errors, int code);
};

// Code 0 answers success with its dictionary; any other code answers failure with its own.
void sendCodeAnswer(const DelegateRef& delegate, kit::tvxError& errors, int code,
                    const CallbackId& callbackId);

// A failure with one of the texts above, or another message string.
void sendFailureText(const DelegateRef& delegate, std::string_view text,
                     const CallbackId& callbackId);

class tvxPGLoggingInternal;

// What a background block's command gets when the block throws (see `runInBackground`): while
// logging is on, a line with the action's name and the exception's text; then the failure with
// `text`, unless the block had answered the command before it threw. The delegate and the log
// live as long as the service that owns them.
BlockFailure failureAnswer(tvxPGLoggingInternal& logging, const DelegateRef& delegate,
                           std::string_view action, std::string_view text, CallbackId callbackId);
// As `failureAnswer`, with the action's name alone in the line: for blocks whose exceptions may
// carry what an NFC chip holds.
BlockFailure failureAnswerWithheld(tvxPGLoggingInternal& logging, const DelegateRef& delegate,
                                   std::string_view action, std::string_view text,
                                   CallbackId callbackId);

// {"eventType": "eventRegistered"}, {"eventType": "eventUnregistered"}.
host::Dictionary eventRegistered();
host::Dictionary eventUnregistered();
// The event's dictionary with "eventType" "eventRaised" set in it.
host::Dictionary eventRaised(host::Dictionary event);

}  // namespace webshell::bridge
