// Checks of the nodes of parsed model XML, in the feature extraction's own words: [06001] to
// [06003] for a wrong node and [06006] for wrong attributes.
#pragma once

#include "vel/document/storage/xml_nodes.h"

namespace tavex::vel::feature_extraction {

extern const document::NodeTexts kFeatureNodeTexts;

inline const document::XmlNode& checkNodeName(const document::XmlNode* node, const char* name) {
  return document::checkNodeName(node, name, kFeatureNodeTexts);
}

inline const char* getSingleAttributeValue(const document::XmlNode* node, const char* name) {
  return document::getSingleAttributeValue(node, name, kFeatureNodeTexts);
}

}  // namespace tavex::vel::feature_extraction
