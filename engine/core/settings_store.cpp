#include "engine/core/settings_store.h"

#include <utility>

#include "engine/core/text.h"

namespace eqpx {
namespace {

using Suffixes = std::span<const std::string_view>;

constexpr std::string_view kSideFlag = "front_current_bag.Bool";

// The suffixes that a getter drops from a name, and those that it then tries, in order.
struct Lookup {
  Suffixes dropped;
  Suffixes tried;
};

constexpr std::string_view kTypeSuffixes[] = {".INT",    ".BOOL", ".BYTE",  ".DOUBLE",
                                              ".STRING", ".STR",  ".BUFFER"};
constexpr std::string_view kImageSuffix[] = {".IMAGE"};
constexpr std::string_view kIntTries[] = {"", ".INT", ".BOOL", ".BYTE"};
constexpr std::string_view kDoubleTries[] = {"", ".DOUBLE"};
constexpr std::string_view kStringTries[] = {".STRING", ".STR", ""};
constexpr std::string_view kBufferTries[] = {"", ".BUFFER"};
constexpr std::string_view kImageTries[] = {"", ".IMAGE"};

constexpr Lookup kInts = {kTypeSuffixes, kIntTries};
constexpr Lookup kDoubles = {kTypeSuffixes, kDoubleTries};
constexpr Lookup kStrings = {kTypeSuffixes, kStringTries};
constexpr Lookup kBuffers = {kTypeSuffixes, kBufferTries};
constexpr Lookup kImages = {kImageSuffix, kImageTries};

constexpr size_t index_of(Bag bag) { return static_cast<size_t>(bag); }

constexpr Bag fallback_of(Bag bag) {
  if (bag == Bag::kFrontResults) return Bag::kFrontSettings;
  return bag == Bag::kBackResults ? Bag::kBackSettings : Bag::kDefaults;
}

template <class T>
bool is_present(const T&) {
  return true;
}
bool is_present(const Image& image) { return !image.empty(); }

template <class T>
const T* find_in_bag(const Map<String, T>& bag, const String& name, const Lookup& lookup) {
  if (bag.empty()) return nullptr;
  const auto entry_named = [&](const String& key) {
    const auto found = bag.find(key);
    return found != bag.end() && is_present(found->second) ? &found->second : nullptr;
  };
  const auto type = std::ranges::find_if(lookup.dropped, [&](auto s) { return name.ends_with(s); });
  const size_t stem = name.size() - (type == lookup.dropped.end() ? 0 : type->size());

  String key = name;
  for (std::string_view suffix : lookup.tried) {
    if (const T* entry = entry_named(key.replace(stem, key.npos, suffix))) return entry;
  }
  return entry_named(name);
}

template <class T>
const T* find_entry(const std::array<Map<String, T>, kBagCount>& table, Bag bag,
                    std::string_view name, const Lookup& lookup) {
  const String upper = to_upper(name);
  for (;; bag = fallback_of(bag)) {
    const T* entry = find_in_bag(table[index_of(bag)], upper, lookup);
    if (entry || bag == Bag::kDefaults) return entry;
  }
}

template <class View, class T>
std::optional<View> as_optional(const T* entry) {
  return entry ? std::optional<View>(*entry) : std::nullopt;
}

}  // namespace

std::optional<int> SettingsStore::get_int(Bag bag, std::string_view name) const {
  return as_optional<int>(find_entry(ints_, bag, name, kInts));
}

std::optional<double> SettingsStore::get_double(Bag bag, std::string_view name) const {
  return as_optional<double>(find_entry(doubles_, bag, name, kDoubles));
}

std::optional<std::string_view> SettingsStore::get_string(Bag bag, std::string_view name) const {
  return as_optional<std::string_view>(find_entry(strings_, bag, name, kStrings));
}

std::optional<std::span<const uint8_t>> SettingsStore::get_buffer(Bag bag,
                                                                  std::string_view name) const {
  return as_optional<std::span<const uint8_t>>(find_entry(buffers_, bag, name, kBuffers));
}

void SettingsStore::set_int(Bag bag, std::string_view name, int value) {
  ints_[index_of(bag)][to_upper(name)] = value;
}

void SettingsStore::set_double(Bag bag, std::string_view name, double value) {
  doubles_[index_of(bag)][to_upper(name)] = value;
}

void SettingsStore::set_string(Bag bag, std::string_view name, std::string_view text) {
  strings_[index_of(bag)].insert_or_assign(to_upper(name), String(text));
}

void SettingsStore::set_buffer(Bag bag, std::string_view name, std::span<const uint8_t> bytes) {
  buffers_[index_of(bag)].insert_or_assign(to_upper(name),
                                           Vector<uint8_t>(bytes.begin(), bytes.end()));
}

const Image* SettingsStore::find_image(Bag bag, std::string_view name) const {
  return find_entry(images_, bag, name, kImages);
}

Image* SettingsStore::find_image(Bag bag, std::string_view name) {
  return const_cast<Image*>(std::as_const(*this).find_image(bag, name));
}

Image* SettingsStore::find_image_in_bag(Bag bag, std::string_view name) {
  return const_cast<Image*>(find_in_bag(images_[index_of(bag)], to_upper(name), kImages));
}

Image& SettingsStore::set_image(Bag bag, std::string_view name, Image image) {
  return images_[index_of(bag)][to_upper(name)] = std::move(image);
}

void* SettingsStore::find_typed(Bag bag, std::string_view name, const void* type) const {
  const TypedRecord* entry = find_entry(records_, bag, name, kBuffers);
  return entry && entry->type == type ? entry->record.get() : nullptr;
}

void SettingsStore::set_typed(Bag bag, std::string_view name, TypedRecord record) {
  records_[index_of(bag)][to_upper(name)] = std::move(record);
}

PageSide SettingsStore::current_side() const {
  return get_int(Bag::kDefaults, kSideFlag) == 1 ? PageSide::kFront : PageSide::kBack;
}

void SettingsStore::set_current_side(PageSide side) {
  set_int(Bag::kDefaults, kSideFlag, side == PageSide::kFront);
}

}  // namespace eqpx
