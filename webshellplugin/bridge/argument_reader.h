// Reads an action's argument, element 0 of the command's arguments. Each reader answers nothing
// when the element is missing, null or of another kind: a wrong kind fails as absence does.
#pragma once

#include <string>
#include <string_view>

#include "webshellplugin/host/invoked_command.h"

namespace webshell::bridge {

const host::Value* firstArgument(const host::InvokedCommand& command);
const std::string* firstString(const host::InvokedCommand& command);
const host::Dictionary* firstDictionary(const host::InvokedCommand& command);
const host::Array* firstArray(const host::InvokedCommand& command);

// A dictionary's entry when it is present and not null.
const host::Value* presentEntry(const host::Dictionary& dictionary, std::string_view key);
const std::string* stringEntry(const host::Dictionary& dictionary, std::string_view key);
const host::Dictionary* dictionaryEntry(const host::Dictionary& dictionary, std::string_view key);

}  // namespace webshell::bridge
