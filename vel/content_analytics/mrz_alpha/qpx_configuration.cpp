/*
 * Reads parallel lists of operation names and integer values from one of two configuration
 * branches and prepares the engine's text from them. The generic text is built once, on loading.
 * The snippet text depends on the image size, so loading only fills a map, and the text is built
 * from it for each image.
 */
#include "vel/content_analytics/mrz_alpha/qpx_configuration.h"

#include <algorithm>
#include <stdexcept>

namespace tavex::vel::content_analytics::mrz_alpha {

void QpxConfiguration::read(const configuration::Configuration& tree, const std::wstring& prefix) {
  recognizeTextSnippet = tree.getBoolValue(prefix + L".OCR.RecognizeTextSnippet");
  if (recognizeTextSnippet) {
    operations = tree.getStringValues(prefix + L".OCR.Snippet.Operations");
    operationValues = tree.getIntValues(prefix + L".OCR.Snippet.OperationValues");
    useMulticores = tree.getBoolValue(prefix + L".OCR.Snippet.useMulticores");
  } else {
    operations = tree.getStringValues(prefix + L".OCR.Generic.Operations");
    operationValues = tree.getIntValues(prefix + L".OCR.Generic.OperationValues");
  }
  computeOperationsString();
}

void QpxConfiguration::computeOperationsString() {
  // The loops below index the values by the operation's position. Surplus values are ignored.
  if (operationValues.size() < operations.size()) {
    throw std::runtime_error("The OCR settings have fewer operation values than operations");
  }
  if (recognizeTextSnippet) {
    // These go in first, so that configured operations of the same name replace them.
    for (const auto& [name, value] : mrz::snippetSettings(0, 0)) snippetSettings[name] = value;
    for (size_t i = 0; i < operations.size(); ++i) {
      snippetSettings[operations[i]] = operationValues[i];
    }
    return;
  }
  // Operations A, B with values 1, 2 give "A" and then the element for B and 2. The 1 is not used,
  // but keeps the positions aligned.
  operationsString = operations.empty() ? "" : operations.front();
  for (size_t i = 1; i < operations.size(); ++i) {
    operationsString += mrz::propertyElement(operations[i], operationValues[i]);
  }
}

void QpxConfiguration::updateSnippetOperations(int width, int height, std::string& text) {
  const auto isMarker = [](const auto& entry) {
    return entry.first.find("RecognizeTextSnippet") != std::string::npos;
  };
  const auto marker = std::ranges::find_if(snippetSettings, isMarker);
  if (marker != snippetSettings.end()) text = marker->first;

  mrz::setSnippetRectangle(snippetSettings, width, height);
  for (const auto& entry : snippetSettings) {
    // Leaves out every entry with the marker text, not just the one that opened the string.
    if (!isMarker(entry)) text += mrz::propertyElement(entry.first, entry.second);
  }
}

}  // namespace tavex::vel::content_analytics::mrz_alpha
