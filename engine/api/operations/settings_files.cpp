#include "engine/api/operations/settings_files.h"

#include <algorithm>

#include "engine/api/files/byte_io.h"
#include "engine/api/text_scan.h"

namespace eqpx {
namespace {

constexpr std::string_view kSettingsSection = "ZUNTAB";
constexpr std::string_view kTokenSection = "OPERATIONS_STRING_TOKENS";
constexpr size_t kTokenFileLimit = 1000;

// The cleaned lines that are not empty; none if the file cannot be read.
std::optional<Vector<String>> read_lines(Notation notation, std::string_view path) {
  std::optional<ByteSource> file = ByteSource::open(String(path).c_str());
  if (!file) return std::nullopt;
  Vector<String> lines;
  for (std::string_view rest = text_of(file->contents()); !rest.empty();) {
    String line = clean_line(notation, cut_at_pattern(rest, "\n"));
    if (!line.empty()) lines.push_back(std::move(line));
    rest = after_first(rest, "\n").value_or("");
  }
  return lines;
}

class Section {
 public:
  Section(Notation notation, String name) : notation_(notation), end_tag_("</" + name + '>') {
    if (notation == Notation::kIni) start_ = '[' + name + ']';
    if (notation == Notation::kXml) start_ = '<' + name + '>';
    if (notation == Notation::kJson) start_ = '"' + name + "\":";
  }

  bool starts_at(std::string_view line) const { return contains(line, start_); }

  // In JSON a token section and its entries have the same key, but an entry's value is a string.
  bool is_json_entry(std::string_view line) const {
    return notation_ == Notation::kJson && contains(line, start_ + '"');
  }

  bool ends_at(std::string_view line) const {
    if (notation_ == Notation::kIni) return contains(line, "[") || contains(line, "]");
    if (notation_ == Notation::kXml) return contains(line, end_tag_);
    return contains(line, "}") && !contains(line, "{");
  }

 private:
  Notation notation_;
  String start_;
  String end_tag_;
};

Status append_tokens(Notation notation, std::string_view line, String& tokens) {
  NamedValue entry;
  const Status status = parse_named_value(notation, line, entry);
  if (status != Status::kOk) return status;
  if (entry.name != kTokenSection || !entry.value.starts_with('_') ||
      tokens.size() + entry.value.size() >= kTokenFileLimit) {
    return Status::kOperationsString;
  }
  tokens += entry.value;
  return Status::kOk;
}

}  // namespace

Status load_settings_file(SettingsStore& store, Bag bag, Notation notation, std::string_view path,
                          std::string_view process_id) {
  const std::optional<Vector<String>> lines = read_lines(notation, path);
  if (!lines) return Status::kFileOpen;
  Vector<Section> sections = {{notation, String(kSettingsSection)}};
  if (!process_id.empty()) {
    sections.emplace_back(notation, String(kSettingsSection).append("_").append(process_id));
  }

  const Section* open = nullptr;
  for (const String& line : *lines) {
    const auto started =
        std::ranges::find_if(sections, [&](const Section& s) { return s.starts_at(line); });
    const bool json_aside = notation == Notation::kJson &&
                            (contains(line, "{") || starts_with_nocase(line, "\"Comment"));
    if (started != sections.end()) {
      open = &*started;
    } else if (open && open->ends_at(line)) {
      open = nullptr;
    } else if (open && !json_aside) {
      EQPX_TRY(load_setting(store, bag, notation, line));
    }
  }
  return Status::kOk;
}

Status read_token_file(Notation notation, std::string_view path, String& tokens) {
  tokens.clear();
  const std::optional<Vector<String>> lines = read_lines(notation, path);
  if (!lines) return Status::kOperationsString;

  const Section section(notation, String(kTokenSection));
  bool open = false;
  for (const String& line : *lines) {
    if (notation == Notation::kXml && !line.starts_with('<')) continue;
    if (section.starts_at(line) && !section.is_json_entry(line)) {
      open = true;
      continue;
    }
    if (!open) continue;
    // A JSON section lasts to the end of the file.
    if (notation == Notation::kJson && (contains(line, "{") || contains(line, "}"))) continue;
    if (notation == Notation::kIni ? contains(line, "[") : section.ends_at(line)) break;
    EQPX_TRY(append_tokens(notation, line, tokens));
  }
  return Status::kOk;
}

}  // namespace eqpx
