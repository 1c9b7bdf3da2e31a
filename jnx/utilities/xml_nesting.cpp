/*
 * Measures how deeply the elements of an XML text nest, without building a tree. One view of the
 * text shrinks from the front as each piece of markup is skipped; the depth rises at a start tag
 * left open and falls at an end tag. Comments, CDATA sections, declarations and processing
 * instructions are passed over as units, so that a "<" inside a comment, say, does not count.
 */
#include "jnx/utilities/xml_nesting.h"

#include <algorithm>
#include <stdexcept>

namespace tavex::jnx::utilities {
namespace {

using Text = std::string_view;

// All three drop the whole text if they find nothing.
void skipToAnyOf(Text& text, Text set) {
  text.remove_prefix(std::min(text.find_first_of(set), text.size()));
}

bool skipPast(Text& text, Text end) {
  const size_t at = text.find(end);
  text.remove_prefix(at == text.npos ? text.size() : at + end.size());
  return at != text.npos;
}

// A ">" inside square brackets belongs to a declaration there, so only one outside them ends the
// document type. It is left in the text, where the search for the next "<" passes it.
void skipDoctype(Text& text) {
  for (int brackets = 0; !text.empty() && (brackets > 0 || text[0] != '>'); text.remove_prefix(1)) {
    if (text[0] == '[') ++brackets;
    if (text[0] == ']' && brackets > 0) --brackets;
  }
}

// Whether the tag is left open.
bool skipStartTag(Text& text) {
  skipToAnyOf(text, " \t\r\n/>");
  // Quoted values are skipped whole because they may contain "/" or ">". Afterwards the text
  // starts at the character that decides whether the tag stays open, unless it has run out.
  for (skipToAnyOf(text, "=/>"); text.starts_with('='); skipToAnyOf(text, "=/>")) {
    skipToAnyOf(text, "\"'");
    // At the end of the text this is empty; skipPast() then finds it at once and the loop ends.
    const Text quote = text.substr(0, 1);
    text.remove_prefix(quote.size());
    skipPast(text, quote);
  }
  return !text.starts_with('/');
}

bool startsDoctype(Text text) {
  constexpr Text kName = "!DOCTYPE";
  return text.starts_with(kName) && text.find_first_of(" \t\r\n") == kName.size();
}

}  // namespace

void checkXmlNesting(Text text) {
  // What encloses no elements, by how it begins and ends.
  constexpr std::pair<Text, Text> kOpaque[] = {
      {"!--", "-->"}, {"![CDATA[", "]]>"}, {"!", ">"}, {"?", "?>"}};

  for (int depth = 0; skipPast(text, "<");) {
    // The first match wins, so the general "!" has to stand after the comment and the CDATA
    // section.
    const auto opaque = std::ranges::find_if(
        kOpaque, [&](const auto& kind) { return text.starts_with(kind.first); });
    if (startsDoctype(text)) {
      skipDoctype(text);
    } else if (opaque != std::end(kOpaque)) {
      text.remove_prefix(opaque->first.size());
      skipPast(text, opaque->second);
    } else if (text.starts_with('/')) {
      // A surplus end tag must not take the depth below zero, or later elements could nest deeper
      // than the limit unnoticed.
      depth = std::max(depth - 1, 0);
      skipPast(text, ">");
    } else if (skipStartTag(text) && ++depth > kMaxXmlNesting) {
      throw std::runtime_error("XML elements are nested too deeply");
    }
  }
}

}  // namespace tavex::jnx::utilities
