#include "vel/feature_extraction/xml_node_checks.h"

namespace tavex::vel::feature_extraction {

const document::NodeTexts kFeatureNodeTexts{"[06001] ", "[06002] ", "[06003] ",
                                            "'",        ".",        "[06006] XML for model wrong"};

}  // namespace tavex::vel::feature_extraction
