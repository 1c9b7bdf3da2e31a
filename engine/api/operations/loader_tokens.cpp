#include "engine/api/operations/loader_tokens.h"

#include "engine/api/operations/settings_files.h"
#include "engine/api/operations/tokens.h"

namespace eqpx {
namespace {

constexpr std::string_view kFileToken = "_LoadSettingsFromFile_";
constexpr std::string_view kInlineToken = "_LoadInlineSetting_";
constexpr std::string_view kFileOrXmlToken = "_LoadSetting_";
constexpr std::string_view kLoaderTokens[] = {kFileToken, kInlineToken, kFileOrXmlToken};

struct Loader {
  SettingsStore& store;
  std::string_view process_id;

  Status load_xml(std::string_view element) const {
    return load_setting(store, Bag::kDefaults, Notation::kXml, '<' + String(element) + '>');
  }

  // [key=value], {"key": value} or <Property .../>.
  Status load_inline(std::string_view value) const {
    constexpr std::string_view kOpening = "[{<";
    constexpr std::string_view kClosing = "]}>";
    if (value.empty() || !is_one_of(value[0], kOpening)) return Status::kOperationsString;
    const size_t end = value.find(kClosing[kOpening.find(value[0])], 2);
    if (end == value.npos) return Status::kOperationsString;

    const std::string_view setting = value.substr(1, end - 1);
    if (value[0] == '<') return setting.starts_with("Property") ? load_xml(setting) : Status::kOk;
    return load_setting(store, Bag::kDefaults, value[0] == '[' ? Notation::kIni : Notation::kJson,
                        setting);
  }

  Status load(std::string_view token, std::string_view value) const {
    if (token == kInlineToken) return load_inline(value);
    if (token == kFileToken && !value.starts_with('<')) return Status::kOperationsString;
    const OptionalText bracketed = take_bracketed(value);
    if (!bracketed) return Status::kOperationsString;
    if (const std::optional<Notation> notation = notation_of(*bracketed)) {
      return load_settings_file(store, Bag::kDefaults, *notation, *bracketed, process_id);
    }
    return token == kFileOrXmlToken ? load_xml(*bracketed) : Status::kOk;
  }
};

}  // namespace

Status splice_token_files(String& commands) {
  String spliced;
  std::string_view rest = commands;
  while (const OptionalText before = take_until(rest, "_LoadOperationsStringTokensFromFile_")) {
    const OptionalText path = take_bracketed(rest);
    const std::optional<Notation> notation = notation_of(path.value_or(""));
    if (!notation) return Status::kOperationsString;
    String tokens;
    EQPX_TRY(read_token_file(*notation, *path, tokens));
    spliced.append(*before).append(tokens);
  }
  commands = std::move(spliced.append(rest));
  return Status::kOk;
}

Status apply_settings_loaders(std::string_view commands, SettingsStore& store) {
  std::string_view id_value = after_last(commands, "_ProcessID_").value_or("");
  const Loader loader{store, take_bracketed(id_value).value_or("")};
  while (const OptionalText token = seek_token(commands, kLoaderTokens)) {
    EQPX_TRY(loader.load(*token, commands.substr(token->size())));
    commands.remove_prefix(1);
  }
  return Status::kOk;
}

}  // namespace eqpx
