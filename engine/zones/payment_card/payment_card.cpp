#include "engine/zones/payment_card/payment_card.h"
namespace eqpx {
Status extract_payment_card_fields(const SettingsStore&, const zone_extract_settings_type&,
                                   text_line_list_type&, ImageView) {
  return Status::kOk;
}
}  // namespace eqpx
