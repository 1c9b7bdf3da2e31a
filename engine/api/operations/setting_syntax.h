// One named value on one line, in INI, XML or JSON notation.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/settings_store.h"

namespace eqpx {

enum class Notation { kIni, kXml, kJson };

// By the ending of a file's name.
std::optional<Notation> notation_of(std::string_view path);

// The line without its comment and without the white space outside double quotes.
String clean_line(Notation notation, std::string_view line);

struct NamedValue {
  String name;
  String value;
};

// Reads a cleaned line: key=value, <Property Name="key" Value="value"/> or "key": value.
// kNotFound for XML that is no property or is a comment; else the notation's format error.
Status parse_named_value(Notation notation, std::string_view line, NamedValue& parsed);

// Stores the setting on a line under the type that its name's suffix calls for.
Status load_setting(SettingsStore& store, Bag bag, Notation notation, std::string_view line);

}  // namespace eqpx
