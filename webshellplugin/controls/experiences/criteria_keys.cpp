// The centre point and the "DetectionSettings" block, read and answered alike by every kind.
#include "webshellplugin/controls/experiences/criteria_keys.h"

namespace webshell::controls {

namespace {

struct DetectionKey {
  std::string_view key;
  double kit::DetectionSettings::*field;
};
constexpr DetectionKey kDetectionKeys[] = {
    {"aspectRatio", &kit::DetectionSettings::targetFrameAspectRatio},
    {"padding", &kit::DetectionSettings::targetFramePaddingPercent},
    {"minFillFraction", &kit::DetectionSettings::zoomMinFillFraction},
    {"maxFillFraction", &kit::DetectionSettings::zoomMaxFillFraction},
    {"maxSkewAngle", &kit::DetectionSettings::turnSkewAngleTolerance},
};

host::Value single(double value) { return host::Value(static_cast<float>(value)); }

}  // namespace

void configureCenterPoint(kit::Point& center, const host::Dictionary& keys) {
  const host::Dictionary* point = bridge::dictionaryEntry(keys, "centerPoint");
  if (!point) return;
  const host::Value* x = bridge::presentEntry(*point, "x");
  const host::Value* y = bridge::presentEntry(*point, "y");
  if (x && y) center = {platform::floatValue(*x), platform::floatValue(*y)};
}

host::Value centerPointAnswer(const kit::Point& center) {
  return host::Dictionary{{"x", single(center.x)}, {"y", single(center.y)}};
}

void configureDetectionSettings(kit::DetectionSettings& settings, const host::Dictionary& keys) {
  configureCenterPoint(settings.targetFrameCenter, keys);
  for (const DetectionKey& key : kDetectionKeys) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      settings.*key.field = platform::floatValue(*value);
  }
  if (const host::Value* tolerance = bridge::presentEntry(keys, "toleranceFraction")) {
    settings.horizontalMovementTolerance = platform::floatValue(*tolerance);
    settings.verticalMovementTolerance = platform::floatValue(*tolerance);
  }
}

host::Dictionary detectionSettingsAnswer(const kit::DetectionSettings& settings) {
  host::Dictionary answer{{"centerPoint", centerPointAnswer(settings.targetFrameCenter)},
                          {"toleranceFraction", single(settings.horizontalMovementTolerance)}};
  for (const DetectionKey& key : kDetectionKeys)
    answer[std::string(key.key)] = single(settings.*key.field);
  return answer;
}

}  // namespace webshell::controls
