// One side of the page as a module sees it: its bags in the call's store, and its images.

#pragma once

#include <array>
#include <string_view>

#include "engine/core/settings_store.h"

namespace eqpx {

inline constexpr std::string_view kPageImage = "Image";
inline constexpr std::string_view kAltImage = "CBinarize.Alt_Image.Image";  // 1-bit, beside colour.
inline constexpr std::string_view kColorImage =
    "CBinarize.Color_Image.Image";  // Not yet binarised.
inline constexpr std::string_view kIndexImage = "CBinarize.IndexImage.Image";
inline constexpr std::string_view kScannerMaskImage = "CSBkgDet.Scanner_Bkg_Fill_Mask.Image";

// The images that are turned and cropped along with the page.
inline constexpr std::array kAlternateImages = {kAltImage, kIndexImage, kColorImage};

struct ModuleContext {
  SettingsStore& store;
  PageSide side;

  // Modules read everything from this bag, which falls back to the other two.
  Bag results() const { return results_bag(side); }
  Bag settings() const { return settings_bag(side); }
  ModuleContext other_side() const { return {store, other(side)}; }
};

// The stored image itself, which may be changed or replaced in place; null if there is none.
// A 1-bit page is first brought to the engine's polarity, in which a set bit is white.
Image* module_get_image(const ModuleContext& context, std::string_view name = kPageImage);

// Replaces the image of that name in whichever of the side's bags has it, or else adds it to the
// results. An empty image stores nothing.
void module_put_image(const ModuleContext& context, std::string_view name, Image image);

// Records that the side's 1-bit page has the engine's polarity already.
void mark_engine_polarity(const ModuleContext& context);

// The page after binarisation and before it, wherever the output format had them stored. Both are
// the page itself if it was never binarised.
Image* get_binarized_image(const ModuleContext& context);
Image* get_unbinarized_image(const ModuleContext& context);

struct PendingSide {
  ModuleContext context;
  Image& image;
};

// For a module that does both sides of a sheet in one go: the sides that have a page, the current
// one first, or none once all of those have `done_key` set.
Vector<PendingSide> pending_sides(const ModuleContext& context, std::string_view done_key);

}  // namespace eqpx
