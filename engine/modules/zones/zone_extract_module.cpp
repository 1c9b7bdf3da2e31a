// Extracts the fields of a form, an ID card or a payment card, and adds them to the side's text
// lines.

#include "engine/binarize/binarize.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/modules/geometry/rotation.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/zones/form/template_zones.h"
#include "engine/zones/id_card/id_card.h"
#include "engine/zones/payment_card/payment_card.h"

namespace eqpx {
namespace {

struct CardTrial {
  Image image;
  int turns = 0;  // Anticlockwise quarter turns from the page.
  text_line_list_type lines;
};

Status run_trial(const SettingsStore& store, const zone_extract_settings_type& settings,
                 CardTrial& trial) {
  return extract_payment_card_fields(store, settings, trial.lines, trial.image);
}

// Tries the card the way it lies in landscape and turned over, and keeps the better reading.
Status extract_payment_card(const ModuleContext& context,
                            const zone_extract_settings_type& settings, const Image& page,
                            Image& output) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  const bool landscape = page.width() > page.height();
  CardTrial kept{.turns = landscape ? 0 : 1};
  if (landscape) {
    kept.image = image_create_copy(page);
  } else {
    EQPX_TRY(rotate_image_ccw90(page, kept.image));
  }
  EQPX_TRY(run_trial(store, settings, kept));
  if (!landscape || settings.card.try_alt_orientation) {
    CardTrial other{.turns = landscape ? 2 : 3};
    EQPX_TRY(landscape ? rotate_image_180(page, other.image)
                       : rotate_image_cw90(page, other.image));
    EQPX_TRY(run_trial(store, settings, other));
    if (reads_better(other.lines, kept.lines)) kept = std::move(other);
  }
  if (kept.turns != 0) {
    EQPX_TRY(rotate_alternates_and_results(context, kept.turns, page.format()));
    const std::string_view key = found_orientation_key(context.side);
    const int found = store.get_int(Bag::kDefaults, key).value_or(0);
    store.set_int(Bag::kDefaults, key, (kept.turns + found) % 4);
  }
  text_line_list_type list = CFindText_LoadResults(store, bag);
  for (text_line_type& line : kept.lines.lines) list.lines.push_back(std::move(line));
  if (settings.perform_recognition) list.done = true;
  CFindText_SaveResults(store, bag, std::move(list));
  output = std::move(kept.image);
  return Status::kOk;
}

}  // namespace

Status CZoneExtract_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CZoneExtract_IsEnabled(store, bag)) return Status::kOk;
  zone_extract_settings_type settings;
  EQPX_TRY(CZoneExtract_LoadSettings(store, bag, settings));
  if (settings.zones.empty()) return Status::kOk;
  const Image* page = module_get_image(context);
  const Image* alternate = module_get_image(context, kAltImage);
  if (!page || !(page->is_gray() || page->is_color())) return Status::kOk;
  find_text_settings_type find_text;
  EQPX_TRY(CFindText_LoadSettings(&store, bag, find_text));

  if (settings.process == ZoneProcess::kPaymentCard) {
    Image output;
    EQPX_TRY(extract_payment_card(context, settings, *page, output));
    module_put_image(context, kPageImage, std::move(output));
    return Status::kOk;
  }

  text_line_list_type list = CFindText_LoadResults(store, bag);
  const int channels = settings.bitdepth == 24 ? 3 : 1;
  Image output;
  EQPX_TRY(image_create(
      output,
      {page->width(), page->height(), settings.bitdepth, channels, page->x_dpi(), page->y_dpi()},
      kWhite));
  if (settings.process == ZoneProcess::kIdCard) {
    EQPX_TRY(extract_id_card_fields(store, settings, list, output, *page));
  } else if (alternate) {
    BinarizerSettings binarizer;
    EQPX_TRY(load_binarizer_settings(&store, bag, binarizer));
    binarizer.find_text = find_text;
    const auto extract =
        settings.use_exact_bb ? extract_template_zones_fitted : extract_template_zones;
    EQPX_TRY(extract(settings, list, output, *page, *alternate, binarizer));
  }
  if (settings.perform_recognition) list.done = true;
  module_put_image(context, settings.process == ZoneProcess::kIdCard ? kPageImage : kAltImage,
                   std::move(output));
  CFindText_SaveResults(store, bag, std::move(list));
  store.set_int(bag, "Inverted.Bitonal.Image", 1);
  store.set_int(bag, "CZoneExtract.Done.Bool", 1);
  return Status::kOk;
}

}  // namespace eqpx
