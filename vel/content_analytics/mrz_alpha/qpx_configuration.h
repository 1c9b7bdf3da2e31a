// Turns a configured list of operations and values into operations strings for the image engine.
#pragma once

#include <vector>

#include "vel/content_analytics/mrz_alpha/loadable_settings.h"
#include "vel/mrz/operations.h"

namespace tavex::vel::content_analytics::mrz_alpha {

// Loading also throws std::runtime_error when there are fewer values than operations.
class QpxConfiguration : public LoadableSettings<QpxConfiguration> {
 public:
  // For a text snippet, enters the operations into `snippetSettings`. Otherwise builds
  // `operationsString`: the first operation as it stands, then the others as settings.
  void computeOperationsString();

  // The string that reads a whole image of this size as a snippet. It starts with the operation
  // that holds "RecognizeTextSnippet" or, without one, with what `text` held.
  void updateSnippetOperations(int width, int height, std::string& text);

  std::vector<std::string> operations;
  std::vector<int> operationValues;  // By position.
  std::string operationsString;
  bool recognizeTextSnippet = false;
  mrz::EngineSettings snippetSettings;  // Never cleared.
  bool useMulticores = false;           // Read, but nothing acts on it.

 private:
  friend LoadableSettings;

  void read(const configuration::Configuration& tree, const std::wstring& prefix);
};

}  // namespace tavex::vel::content_analytics::mrz_alpha
