#include "vel/mrz/operations.h"

namespace tavex::vel::mrz {

std::string propertyElement(std::string_view name, int value) {
  return "_LoadSetting_<Property Name = \"" + std::string(name) + "\" Value = \"" +
         std::to_string(value) + "\"/ >";
}

void setSnippetRectangle(EngineSettings& settings, int width, int height) {
  settings["CSkewDetect.text_snippet_x1.Int"] = 0;
  settings["CSkewDetect.text_snippet_y1.Int"] = 0;
  settings["CSkewDetect.text_snippet_x2.Int"] = width;
  settings["CSkewDetect.text_snippet_y2.Int"] = height;
}

EngineSettings snippetSettings(int width, int height) {
  EngineSettings settings = {{"CSkewDetect.text_Snippet_Margin_Min.Int", 2},
                             {"CSkewDetect.text_Snippet_Margin_Max.Int", 2}};
  setSnippetRectangle(settings, width, height);
  return settings;
}

}  // namespace tavex::vel::mrz
