#include "engine/api/operations/tokens.h"

#include <algorithm>

#include "engine/api/operations/plain_tokens.h"

namespace eqpx {
namespace {

// Every token that is not in the table of plain ones.
constexpr std::string_view kOtherTokens[] = {
    "_Adjust_Metadata_for_Offset_X_",
    "_Adjust_Metadata_for_Offset_Y_",
    "_CameraFocalLength_",
    "_CameraPitch_",
    "_CameraRoll_",
    "_CameraSensorHeight_",
    "_CameraSensorWidth_",
    "_DeviceMake_",
    "_DeviceModel_",
    "_DeviceType_",
    "_DoBinarization_",
    "_DoContourCleaning_",
    "_DoEnhancedBinarization_",
    "_DoGrayOutput_",
    "_DoPreview_",
    "_DoTextBasedPreCrop_",
    "_ExternalBarcodeBack_",
    "_ExternalBarcodeFront_",
    "_ExternalCornersBack_",
    "_ExternalCornersFront_",
    "_ExternalTetragonSidesBack_",
    "_ExternalTetragonSidesFront_",
    "_ExternalTextLinesBack_",
    "_ExternalTextLinesFront_",
    "_LoadBackImage_",
    "_LoadFrontImage_",
    "_LoadInlineSetting_",
    "_LoadOperationsStringTokensFromFile_",
    "_LoadSetting_",
    "_LoadSettingsFromFile_",
    "_MetadataFormat_",
    "_ProcessID_",
    "_SaveBackImage_",
    "_SaveFrontImage_",
    "_ScalingMode_",
    "_TextBasedPreCropExpansionPercent_",
    "_TextBasedPreCropLogType_",
    "_TextBasedPreCropMinimumClipSize_",
    "_TextBasedPreCropRejectCropCornerInsideLimit_",
    "_TextBasedPreCropRejectCropCornerOutsideLimit_",
    "_TextBasedPreCropTextFCZPercent_",
    "_TextBasedPreCropTextROIPercent_",
    "_TextBasedPreCropUseOrigImageIfCropRejected_",
};

}  // namespace

bool is_token(std::string_view text) {
  return is_plain_token(text) || std::ranges::count(kOtherTokens, text) > 0;
}

bool token_value_is_integer(std::string_view value) {
  skip_any_of(value, " ");
  skip_any_of(value, "0123456789");
  return value.empty() || is_one_of(value.front(), "\t\n\r ,_");
}

OptionalText take_bracketed(std::string_view& value) {
  return skip_past(value, "<") ? take_until(value, ">") : std::nullopt;
}

OptionalText seek_token(std::string_view& text, std::span<const std::string_view> tokens) {
  for (size_t at = text.find('_'); at != text.npos; at = text.find('_', at + 1)) {
    for (std::string_view token : tokens) {
      if (!text.substr(at).starts_with(token)) continue;
      text.remove_prefix(at);
      return token;
    }
  }
  return std::nullopt;
}

}  // namespace eqpx
