#include "engine/api/operations/setting_syntax.h"

#include <utility>

#include "engine/api/text_scan.h"

namespace eqpx {
namespace {

constexpr std::string_view kQuote = "\"";

String strip_unquoted_whitespace(std::string_view line) {
  String stripped;
  bool quoted = false;
  for (char c : line) {
    quoted ^= c == '"';
    if (quoted || !is_space(c)) stripped += c;
  }
  return stripped;
}

// One entity after the other, so "&amp;lt;" ends as "<".
String xml_unescape(std::string_view escaped) {
  constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  String text(escaped);
  for (const auto& [entity, character] : kEntities) {
    String replaced;
    std::string_view rest = text;
    while (const OptionalText before = take_until(rest, entity)) {
      replaced.append(*before).push_back(character);
    }
    text = std::move(replaced.append(rest));
  }
  return text;
}

Status ini_parse_key_value(std::string_view line, NamedValue& parsed) {
  const OptionalText key = take_until(line, "=");
  const OptionalText value = skip_past(line, kQuote) ? take_until(line, kQuote) : line;
  if (!key || !value) return Status::kIniFormat;
  parsed = {String(*key), String(*value)};
  return Status::kOk;
}

Status xml_parse_property(std::string_view line, NamedValue& parsed) {
  if (!skip_past(line, "<PropertyName=\"")) return Status::kNotFound;
  const OptionalText name = take_until(line, kQuote);
  if (!name) return Status::kXmlFormat;
  if (contains(*name, "Comment") || starts_with_nocase(*name, "Comment")) return Status::kNotFound;
  const OptionalText value = skip_past(line, "Value=\"") ? take_until(line, kQuote) : std::nullopt;
  if (!value) return Status::kXmlFormat;
  parsed = {String(*name), xml_unescape(*value)};
  return Status::kOk;
}

// A string has at least one character; a number takes the rest of the line.
OptionalText json_value(std::string_view text) {
  if (skip_prefix(text, kQuote)) {
    const size_t end = text.find('"', 1);
    return end == text.npos ? OptionalText() : text.substr(0, end);
  }
  if (!text.empty() && (text[0] == '-' || is_digit(text[0]))) return text;
  if (starts_with_nocase(text, "true")) return "1";
  if (starts_with_nocase(text, "false")) return "0";
  return std::nullopt;
}

Status json_parse_member(std::string_view line, NamedValue& parsed) {
  const OptionalText key = skip_prefix(line, kQuote) ? take_until(line, ":") : std::nullopt;
  const OptionalText value = json_value(line);
  if (!key || !key->ends_with('"') || !value) return Status::kJsonFormat;
  parsed = {String(key->substr(0, key->size() - 1)), String(*value)};
  return Status::kOk;
}

void settings_set_from_text(SettingsStore& store, Bag bag, const NamedValue& setting) {
  const auto& [name, value] = setting;
  if (ends_with_nocase(name, ".Double")) {
    store.set_double(bag, name, parse_double(value));
  } else if (ends_with_nocase(name, ".Str") || ends_with_nocase(name, ".String")) {
    store.set_string(bag, name, value);
  } else {
    const int number = parse_int(value);
    store.set_int(bag, name, ends_with_nocase(name, ".Byte") ? number & 0xFF : number);
  }
}

}  // namespace

std::optional<Notation> notation_of(std::string_view path) {
  if (ends_with_nocase(path, ".ini")) return Notation::kIni;
  if (ends_with_nocase(path, ".xml")) return Notation::kXml;
  if (ends_with_nocase(path, ".json")) return Notation::kJson;
  return std::nullopt;
}

String clean_line(Notation notation, std::string_view line) {
  if (notation == Notation::kIni) line = cut_at_pattern(line, ";");
  if (notation == Notation::kJson) line = cut_at_pattern(line, "\"Comment");
  return strip_unquoted_whitespace(line);
}

Status parse_named_value(Notation notation, std::string_view line, NamedValue& parsed) {
  if (notation == Notation::kIni) return ini_parse_key_value(line, parsed);
  if (notation == Notation::kXml) return xml_parse_property(line, parsed);
  return json_parse_member(line, parsed);
}

Status load_setting(SettingsStore& store, Bag bag, Notation notation, std::string_view line) {
  NamedValue setting;
  const Status status = parse_named_value(notation, clean_line(notation, line), setting);
  if (status == Status::kOk) settings_set_from_text(store, bag, setting);
  return failed(status) ? status : Status::kOk;
}

}  // namespace eqpx
