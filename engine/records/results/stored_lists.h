// The lists that modules leave in the store for each other and for the report. Each is stored with
// its count beside it; a loader returns no more entries than either says.

#pragma once

#include "engine/core/settings_store.h"
#include "engine/records/barcode.h"
#include "engine/records/graphic_line.h"
#include "engine/records/page_objects.h"
#include "engine/records/text_line.h"

namespace eqpx {

void CBarcode_SaveResults(SettingsStore& store, Bag bag, barcode_list_type list);
barcode_list_type CBarcode_LoadResults(const SettingsStore& store, Bag bag);

// A line without a network slot, field template or blank coefficient is loaded with the one that
// the recognition settings name.
void CFindText_SaveResults(SettingsStore& store, Bag bag, text_line_list_type list);
text_line_list_type CFindText_LoadResults(const SettingsStore& store, Bag bag);

void CFindLines_SaveResults(SettingsStore& store, Bag bag, graphic_line_list_type list);
graphic_line_list_type CFindLines_LoadResults(const SettingsStore& store, Bag bag);

// Only a finished list that holds an object is stored.
void CBinarize_SaveColorObjects(SettingsStore& store, Bag bag, color_object_list_type list);
color_object_list_type CBinarize_LoadColorObjects(const SettingsStore& store, Bag bag);

void CHoleDet_SaveResults(SettingsStore& store, Bag bag, punch_hole_list_type list);
punch_hole_list_type CHoleDet_LoadResults(const SettingsStore& store, Bag bag);

}  // namespace eqpx
