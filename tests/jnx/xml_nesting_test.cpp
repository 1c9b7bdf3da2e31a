/*
 * Checks the nesting guard by repeating markup once more than the limit, so a piece that adds a
 * level each time must throw.
 */
#include "jnx/utilities/xml_nesting.h"

#include <gtest/gtest.h>

namespace tavex::jnx::utilities {
namespace {

std::string repeated(const std::string& markup) {
  std::string text;
  for (int i = 0; i <= kMaxXmlNesting; ++i) text += markup;
  return text;
}

TEST(XmlNesting, CountsOnlyWhatTheParserDescendsInto) {
  // These pieces close themselves, or hide their brackets in quotes, comments, CDATA or processing
  // instructions, so the depth does not build up.
  for (const char* flat :
       {"<a></a>", "<a b='>'/>", "<!-- <a> -->", "<![CDATA[><a>]]>", "<?x <a> ?>"}) {
    EXPECT_NO_THROW(checkXmlNesting(repeated(flat))) << flat;
  }
  // A slash inside quotes closes nothing, and an end tag inside a comment or DOCTYPE must not
  // lower the depth.
  for (const char* deep :
       {"<a>", "<a b='/>'>", "<a=\">", "<a><!-- > </a> -->", "<a><!DOCTYPE [></a>]>"}) {
    EXPECT_THROW(checkXmlNesting(repeated(deep)), std::runtime_error) << deep;
  }
}

}  // namespace
}  // namespace tavex::jnx::utilities
