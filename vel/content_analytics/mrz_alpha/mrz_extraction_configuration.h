// The settings of the MRZ extractor, with the tree that its locator and parser read theirs from.
#pragma once

#include <vector>

#include "vel/content_analytics/mrz_alpha/loadable_settings.h"

namespace tavex::vel::content_analytics::mrz_alpha {

class MRZextractionConfiguration : public LoadableSettings<MRZextractionConfiguration> {
 public:
  using LoadableSettings::load;
  // Keeps the file's tree even when one of the keys is missing.
  void load(const std::wstring& path, const std::wstring& prefix) {
    tree.load(path);
    read(configuration::Configuration(tree), prefix);
  }

  std::vector<std::wstring> fieldNames;  // The labels to write, in this order.
  configuration::Configuration tree;
  int minimumNumCharacters = 0;  // Read, but nothing acts on it.
  int allowedMismatch = 0;       // Characters by which a line's length may miss the layout's.

 private:
  friend LoadableSettings;

  void read(const configuration::Configuration& source, const std::wstring& prefix) {
    minimumNumCharacters = source.getIntValue(prefix + L".Extraction.minimumNumCharacters");
    allowedMismatch = source.getIntValue(prefix + L".Extraction.MaXAllowableMissMatchCharacters");
    fieldNames = source.getWStringValues(prefix + L".Extraction.FieldNames");
    tree = source;
  }
};

}  // namespace tavex::vel::content_analytics::mrz_alpha
