// What the stages of the ID-card process share: the boxes, flags and images of every field.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"
#include "engine/zones/common/zone_groups.h"
#include "engine/zones/id_card/field_boxes.h"
#include "engine/zones/id_card/field_location.h"
#include "engine/zones/id_card/layout_fit.h"

namespace eqpx {

struct CardState {
  const SettingsStore& store;
  Bag bag;
  zone_extract_settings_type& settings;
  ImageView page;  // As it came.
  Image work;      // Its copy, with stretched colours.
  int width = 0;
  int height = 0;
  double tolerance = 0;  // Of the layout fits, in pixels.

  CardLayout layout;
  ZoneGaps gaps;
  Vector<zone_group_type> groups;
  Vector<SearchBox> search;  // Where each field may lie,
  Vector<Rect> reference;    // where it was found or estimated,
  Vector<GrownBox> located;  // and where its ink is.
  Vector<bool> found;
  Vector<bool> placed;
  Vector<bool> intermittent;   // Pictures count as intermittent while fields are placed.
  Vector<int> order;           // Of placement.
  Vector<Image> field_images;  // 1-bit, one a zone and a spare.

  int zone_count() const { return count_of(settings.zones); }
  const zone_settings_type& zone(int z) const { return settings.zones[z]; }
  FieldSearch field_search() const { return {&store, bag, work}; }

  void refit(bool all_search_boxes);
  int relative_distance(int a, int b) const;
  bool is_anchor(int z) const { return placed[z] && (found[z] || !intermittent[z]); }
};

// Places every field, from the found ones outwards.
Status place_card_fields(CardState& state);

// Reads every field and appends its line to `lines`; draws the fields into a 1-bit output.
Status read_card_fields(CardState& state, MutableImageView output, Vector<text_line_type>& lines,
                        int old_count);

}  // namespace eqpx
