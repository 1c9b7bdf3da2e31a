// Pieces of the operations strings with which the image engine is asked to read a text snippet.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavex::vel::mrz {

// Values by the names of the engine's settings. They are written in the map's order.
using EngineSettings = std::map<std::string, int>;

// The token that loads one setting: _LoadSetting_<Property Name = "name" Value = "value"/ >.
std::string propertyElement(std::string_view name, int value);

// Makes the snippet the whole of an image of this size, in pixels.
void setSnippetRectangle(EngineSettings& settings, int width, int height);

// That rectangle, and the margins of a snippet.
EngineSettings snippetSettings(int width, int height);

}  // namespace tavex::vel::mrz
