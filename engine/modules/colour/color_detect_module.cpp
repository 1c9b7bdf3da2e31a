// Decides for each side whether it keeps colour, and so which output format the rest of the call
// produces. Both sides of a sheet are analysed in the front's step, so that a merged page keeps one
// format.

#include "engine/modules/colour/color_content.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

// Handed to pending_sides to pick the sides still to do, and set on each of them once all results
// are stored.
constexpr std::string_view kDoneKey = "CColrDet.Processing_Done.Bool";
constexpr std::string_view kChoiceKey = "ColorDetect.ColorSelection.Choice";

// Any other stored number, such as 0, matches neither value and makes the side bitonal whatever
// its content.
enum class ColorChoice : int { kByContent = 1, kAlwaysColor = 2 };

// Reads the side's colour choice as well as writing results, so a forced choice must be in the bag
// before this runs. With choice 1, content 3 is stored as kColor and content 1 as kBitonal; with
// choice 2 both give kColor.
void CColrDet_SaveResults(SettingsStore& store, Bag bag, const color_detect_result_type& result) {
  store.set_double(bag, "CColrDet.Score.Double", result.score);
  store.set_int(bag, "CColrDet.Found_Bkg.Bool", result.found_bkg);
  store.set_int(bag, "ColorDetect.bColorbg", result.color_bkg);
  store.set_int(bag, "CColrDet.Color_Bkg.Bool", result.color_bkg);
  const int content = static_cast<int>(result.content);
  store.set_int(bag, "CColrDet.ColorContent.Int", content);
  // Tests one exact value, so the caller must have reduced the content first: a class of 4 to 6
  // would count as no colour here.
  const bool color = result.content == ColorContent::kColoredBackground;
  store.set_int(bag, "ColorDetect.bColor", color);
  const int choice = store.get_int(bag, kChoiceKey).value_or(1);
  const bool keep_color = choice == static_cast<int>(ColorChoice::kAlwaysColor) ||
                          (choice == static_cast<int>(ColorChoice::kByContent) && color);
  store.set_int(bag, "output_image_color_format",
                static_cast<int>(keep_color ? ColorFormat::kColor : ColorFormat::kBitonal));
  store.set_int(bag, "ColorDetect.ConfidenceContent", result.confidence_content);
  store.set_int(bag, "ColorDetect.ConfidenceBackground", result.confidence_background);
}

bool is_blank(const SettingsStore& store, Bag bag) {
  return flag_is_set(store, bag, "QPX.Blank.Page.Is.Blank");
}

}  // namespace

Status CColrDet_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  if (!CColrDet_IsEnabled(store, context.results())) return Status::kOk;
  const Vector<PendingSide> pending = pending_sides(context, kDoneKey);
  if (pending.empty()) return Status::kOk;

  color_detect_settings_type settings;
  EQPX_TRY(CColrDet_LoadSettings(store, context.results(), settings));
  Vector<color_detect_result_type> results(pending.size());
  // All sides are analysed before anything is stored, so a failure on the second leaves no result,
  // choice or done key behind for the first.
  for (size_t i = 0; i < pending.size(); ++i) {
    const page_detect_result_type page =
        CSkwDet_LoadResults(store, pending[i].context.settings(), pending[i].image.format());
    EQPX_TRY(detect_color_content(pending[i].image, page.page_corners, settings, results[i]));
  }
  // Compares the unreduced classes, so 4 against 6 differs just as 1 against 3 does. A difference
  // overwrites the stored choice of both sides.
  if (pending.size() == 2 && flag_is_set(store, context.results(), "Merge.Sides") &&
      results[0].content != results[1].content) {
    const bool neither_blank = !is_blank(store, pending[0].context.results()) &&
                               !is_blank(store, pending[1].context.results());
    // If a side is blank and blank deletion is enabled, a difference forces nothing and each side
    // keeps its own choice.
    if (neither_blank || !flag_is_set(store, context.results(), "QPX.Blank.Page.Deletion.Enable")) {
      for (const PendingSide& side : pending) {
        store.set_int(side.context.results(), kChoiceKey,
                      static_cast<int>(ColorChoice::kAlwaysColor));
      }
    }
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    color_detect_result_type& result = results[i];
    // Relies on the numeric order of the enum: 4, 5 and 6 all become 3, while kNone stays 1.
    result.content = std::min(result.content, ColorContent::kColoredBackground);
    CColrDet_SaveResults(store, pending[i].context.results(), result);
  }
  for (const PendingSide& side : pending) store.set_int(side.context.results(), kDoneKey, 1);
  return Status::kOk;
}

}  // namespace eqpx
