// The dictionary form of a four-cornered outline: "TopLeft", "TopRight", "BottomLeft" and
// "BottomRight", each {"x", "y"}. Where the page meets it the numbers take one of three forms.
#pragma once

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/geometry.h"

namespace webshell::bridge {

enum class CornerNumbers {
  Double,     // double-precision numbers: barcode boxes and bounding tetragons
  Single,     // single-precision numbers: quick-analysis feedback
  FixedText,  // "%f" texts: profiles and processor options
};

host::Dictionary cornerDictionary(const kit::tvxQAFTetragon& tetragon, CornerNumbers numbers);

// Sets each corner that `corners` names, from numbers or numeric texts read in single
// precision. Other keys, null corners and corners that are no dictionary are skipped; a corner's
// missing or null coordinate reads as 0.
void applyCornerDictionary(const host::Dictionary& corners, kit::tvxQAFTetragon& tetragon);

}  // namespace webshell::bridge
