#include "engine/modules/framework/module_context.h"

#include <utility>

#include "engine/imaging/tone/convert.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr std::string_view kPolarityKey = "Inverted.Bitonal.Image";

Image* get_image_or_page(const ModuleContext& context, std::string_view name) {
  Image* image = module_get_image(context, name);
  return image ? image : module_get_image(context);
}

}  // namespace

Image* module_get_image(const ModuleContext& context, std::string_view name) {
  Image* image = context.store.find_image(context.results(), name);
  if (image && image->is_bitonal() && name == kPageImage) {
    if (!flag_is_set(context.store, context.results(), kPolarityKey)) invert_image(*image, *image);
    mark_engine_polarity(context);
  }
  return image;
}

void module_put_image(const ModuleContext& context, std::string_view name, Image image) {
  if (image.empty()) return;
  if (Image* stored = context.store.find_image(context.results(), name)) {
    *stored = std::move(image);
  } else {
    context.store.set_image(context.results(), name, std::move(image));
  }
}

void mark_engine_polarity(const ModuleContext& context) {
  context.store.set_int(context.results(), kPolarityKey, 1);
}

Image* get_binarized_image(const ModuleContext& context) {
  return get_image_or_page(context, kAltImage);
}

Image* get_unbinarized_image(const ModuleContext& context) {
  return get_image_or_page(context, kColorImage);
}

Vector<PendingSide> pending_sides(const ModuleContext& context, std::string_view done_key) {
  Vector<PendingSide> sides;
  bool all_done = true;
  for (const ModuleContext& side : {context, context.other_side()}) {
    if (Image* image = module_get_image(side)) {
      sides.push_back({side, *image});
      all_done = all_done && flag_is_set(side.store, side.results(), done_key);
    }
  }
  if (all_done) sides.clear();
  return sides;
}

}  // namespace eqpx
