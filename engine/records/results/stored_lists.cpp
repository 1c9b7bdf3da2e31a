/*
 * Stores lists of found items as a count plus one record that holds the entries, and loads them
 * again. One small template does this for all five kinds, and the public functions add what is
 * particular to each, such as a done flag, a threshold or fallbacks for text recognition. A load
 * trusts neither the count nor the record alone, and returns an empty list when either is missing.
 */
#include "engine/records/results/stored_lists.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/records/network_slots.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

template <class Entry>
struct StoredList {
  std::string_view count_key;
  std::string_view entries_key;
  // The default sets no limit beyond the number of entries in the record.
  int capacity = std::numeric_limits<int>::max();

  void save(SettingsStore& store, Bag bag, Vector<Entry> entries) const {
    // The count is taken before the entries are moved away. An empty list writes only its count of
    // 0, so an older record may stay in the bag; the load ignores it because of that 0.
    store.set_int(bag, count_key, count_of(entries));
    if (!entries.empty()) store.set_record(bag, entries_key, std::move(entries));
  }

  // The count is an ordinary setting, which a caller can set to anything.
  Vector<Entry> load(const SettingsStore& store, Bag bag) const {
    const auto* entries = store.find_record<Vector<Entry>>(bag, entries_key);
    if (!entries) return {};
    const int claimed = store.get_int(bag, count_key).value_or(0);
    // With 3 entries in the record, a claimed 500 gives 3, and a claimed -2 gives 0. The lower
    // bound keeps the iterator arithmetic below from going backwards.
    const int count = std::clamp(claimed, 0, std::min(capacity, count_of(*entries)));
    // Copies the entries, so the caller can change them without touching the store.
    return {entries->begin(), entries->begin() + count};
  }
};

constexpr StoredList<barcode_type> kBarcodes = {"CBarcode.NumFound.Int", "CBarcode.BarInfo.Buffer",
                                                kMaxBarcodes};
constexpr StoredList<text_line_type> kTextLines = {"CFindText.NumFound.Int",
                                                   "CFindText.TextLines.Buffer"};
constexpr StoredList<graphic_line_type> kGraphicLines = {"CFindLines.NumFound.Int",
                                                         "CFindLines.Lines.Buffer"};
constexpr StoredList<color_object_type> kColorObjects = {"CBinarize.Num_Color_Objects.Int",
                                                         "CBinarize.Color_Objects.Struct"};
constexpr StoredList<punch_hole_type> kPunchHoles = {"CHoleDet.Num_Holes_Found.Int",
                                                     "CHoleDet.Holes_Info.Struct", kMaxPunchHoles};

constexpr std::string_view kTextLinesDone = "CFindText.Done.Bool";
constexpr std::string_view kGraphicLinesDone = "CFindLines.Done.Bool";
constexpr std::string_view kColorObjectsDone = "CBinarize.Color_Object_Detection_Done.Bool";
constexpr std::string_view kHoleThreshold = "CHoleDet.Scanner_Bkg_Thr.Byte";

}  // namespace

void CBarcode_SaveResults(SettingsStore& store, Bag bag, barcode_list_type list) {
  kBarcodes.save(store, bag, std::move(list));
}

barcode_list_type CBarcode_LoadResults(const SettingsStore& store, Bag bag) {
  return kBarcodes.load(store, bag);
}

void CFindText_SaveResults(SettingsStore& store, Bag bag, text_line_list_type list) {
  // Written for an empty list too, which tells a search that found nothing from one that has not
  // finished.
  store.set_int(bag, kTextLinesDone, list.done);
  kTextLines.save(store, bag, std::move(list.lines));
}

text_line_list_type CFindText_LoadResults(const SettingsStore& store, Bag bag) {
  text_line_list_type list;
  list.done = switch_is_on(store, bag, kTextLinesDone);
  list.lines = kTextLines.load(store, bag);

  // These three settings are read once and serve as fallbacks for every line.
  const int network =
      store.get_int(bag, "CRecText.FontNetworkIndex.Int").value_or(char_slot::kGeneric);
  const std::string_view field_template = store.get_string(bag, "CRecText.FieldTemplate.String")
                                              .value_or("")
                                              .substr(0, kMaxFieldTemplateLength);
  const double blank_coe = store.get_double(bag, "CRecText.BlankDistCoe.Double").value_or(1.0);
  for (text_line_type& line : list.lines) {
    // Zero or empty counts as not set, so a value that the line already has wins over the general
    // setting.
    if (line.net_index == 0) line.net_index = network;
    if (line.field_template.empty()) line.field_template = field_template;
    if (line.blank_dist_coe == 0) line.blank_dist_coe = blank_coe;
    line.resize_text(line.text.size());
  }
  return list;
}

void CFindLines_SaveResults(SettingsStore& store, Bag bag, graphic_line_list_type list) {
  store.set_int(bag, kGraphicLinesDone, list.done);
  kGraphicLines.save(store, bag, std::move(list.lines));
}

graphic_line_list_type CFindLines_LoadResults(const SettingsStore& store, Bag bag) {
  return {switch_is_on(store, bag, kGraphicLinesDone), kGraphicLines.load(store, bag)};
}

void CBinarize_SaveColorObjects(SettingsStore& store, Bag bag, color_object_list_type list) {
  // Returning here writes nothing at all, so a flag and objects from an earlier save stay as they
  // were.
  if (!list.done || list.objects.empty()) return;
  store.set_int(bag, kColorObjectsDone, 1);
  kColorObjects.save(store, bag, std::move(list.objects));
}

color_object_list_type CBinarize_LoadColorObjects(const SettingsStore& store, Bag bag) {
  return {switch_is_on(store, bag, kColorObjectsDone), kColorObjects.load(store, bag)};
}

void CHoleDet_SaveResults(SettingsStore& store, Bag bag, punch_hole_list_type list) {
  // Stored even when there are no holes, since the threshold does not depend on the list.
  store.set_int(bag, kHoleThreshold, list.scanner_bkg_thr);
  kPunchHoles.save(store, bag, std::move(list.holes));
}

punch_hole_list_type CHoleDet_LoadResults(const SettingsStore& store, Bag bag) {
  // The setting is an int, and the cast keeps its low eight bits: 300 would become 44. A missing
  // threshold becomes 0.
  return {static_cast<uint8_t>(store.get_int(bag, kHoleThreshold).value_or(0)),
          kPunchHoles.load(store, bag)};
}

}  // namespace eqpx
