#include "engine/zones/id_card/id_card.h"
namespace eqpx {
Status extract_id_card_fields(const SettingsStore&, zone_extract_settings_type&,
                              text_line_list_type&, MutableImageView, ImageView) {
  return Status::kOk;
}
}  // namespace eqpx
