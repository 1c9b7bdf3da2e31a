// The one-line texts of dense and sparse vectors.

#include <algorithm>
#include <boost/numeric/ublas/vector_sparse.hpp>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml.h"

namespace tavex::jnx::utilities {
namespace {

constexpr std::string_view kSparseHeading = "Xml::deXmlify(): Expected a feature vector.";
constexpr std::string_view kSpaceMissing = "Illegal format, expected space.";

// Walks a vector's text; every refusal is the reader's heading and a reason.
class Scanner {
 public:
  // Holds a text of its own, because Xml::getNumber() writes zeros over the terminators that it
  // finds.
  Scanner(std::string text, std::string_view heading)
      : m_text(std::move(text)), m_cursor(m_text.data()), m_heading(heading) {}
  // A copied cursor would still point into the other object's text.
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  [[noreturn]] void refuse(std::string_view reason) const {
    throw std::runtime_error(std::string(m_heading).append(" ").append(reason));
  }

  void expect(std::string_view text, std::string_view reason) {
    if (!rest().starts_with(text)) refuse(reason);
    m_cursor += text.size();
  }

  // Adds the heading to getNumber()'s error, so that it reads like every other refusal. Signs are
  // not digits, so a negative number is refused, and 99999999 is the largest that can be read.
  size_t number(char terminator, const char* reason) {
    constexpr size_t kEightDigits = 10;
    try {
      return Xml::getNumber(&m_cursor, terminator, kEightDigits, reason);
    } catch (const std::runtime_error&) {
      refuse(reason);
    }
  }

  template <class Real>
  Real letters() {
    // Asks for 8 letters for a float and 16 for a double before reading, so that a short text is
    // refused under this reader's heading and not with the message of Xml's own number reader.
    if (rest().size() < 2 * sizeof(Real)) refuse("Illegal value.");
    if constexpr (std::is_same_v<Real, float>) {
      return Xml::getFloat(&m_cursor, nullptr);
    } else {
      return Xml::getDouble(&m_cursor, nullptr);
    }
  }

  // Reads a dense vector up to its first element and returns its count.
  size_t denseHead(std::string_view prefix) {
    expect(prefix, "Illegal prefix.");
    // The cursor now stands behind the bracket, which has been overwritten with a zero.
    const size_t count = number(']', "Illegal dimensionality.");
    expect("(", "Illegal format, ( missing.");
    if (count == 0) refuse("Illegal Size.");
    expect(" ", kSpaceMissing);
    return count;
  }

  // The room worth reserving: a count is only a claim until its elements have been seen.
  size_t roomFor(size_t count) const { return std::min(count, rest().size()); }

 private:
  // Measured by offset in the whole string and not as a C string, so the zeros written over
  // terminators do not shorten it.
  std::string_view rest() const {
    return std::string_view(m_text).substr(m_cursor - m_text.data());
  }

  // Must be declared before m_cursor, whose initialiser takes the address of this string's
  // characters.
  std::string m_text;
  char* m_cursor;
  // Only a view: the headings passed in are literals or constants, which outlive the scanner.
  std::string_view m_heading;
};

// Two ints, 1 and 2, give "int[2]( 1 2)" and a line feed. Integers go through std::to_string()
// because a stream may group digits by its locale, which the readers would not understand.
template <class Element>
void writeDense(std::string_view prefix, const std::vector<Element>& values, std::ostream& out) {
  out << prefix << std::to_string(values.size()) << "](";
  for (Element value : values) {
    out << ' ';
    if constexpr (std::is_floating_point_v<Element>) {
      Xml::xmlify(value, out);
    } else {
      out << std::to_string(value);
    }
  }
  out << ')' << std::endl;
}

// The scanner cannot be copied; callers pass braces, from which the parameter is built in place.
template <class Real>
std::vector<Real> readReals(Scanner scanner, std::string_view prefix) {
  const size_t count = scanner.denseHead(prefix);
  std::vector<Real> values;
  values.reserve(scanner.roomFor(count));
  for (size_t i = 0; i < count; ++i) {
    // denseHead() has already passed the space before the first element.
    if (i > 0) scanner.expect(" ", kSpaceMissing);
    values.push_back(scanner.letters<Real>());
  }
  scanner.expect(")", "Illegal format, expected ).");
  return values;
}

template <class Integer>
std::vector<Integer> readIntegers(Scanner scanner, std::string_view prefix,
                                  const char* badElement) {
  const size_t count = scanner.denseHead(prefix);
  std::vector<Integer> values;
  values.reserve(scanner.roomFor(count));
  for (size_t i = 0; i < count; ++i) {
    // The terminator doubles as the separator: a space after each element but the last, which must
    // be followed by ")". With a count of 2, "1 2)" is read as "1 " and "2)", and no further check
    // of the closing parenthesis is needed.
    values.push_back(static_cast<Integer>(scanner.number(i + 1 < count ? ' ' : ')', badElement)));
  }
  return values;
}

}  // namespace

// The entries lie in a std::map and so come out by ascending index, the order that deXmlifyFv()
// demands. A vector of dimension 5 with 1.0f at index 2 gives "fv[5,1]( 2:@@@@H@CO)".
void Xml::xmlify(const FeatureVector& features, std::ostream& out) {
  out << "fv[" << std::to_string(features.size()) << ',' << std::to_string(features.nnz()) << "](";
  for (const auto& [index, value] : features.data()) {
    out << ' ' << std::to_string(index) << ':';
    xmlify(value, out);
  }
  out << ')' << std::endl;
}

FeatureVector Xml::deXmlifyFv(const std::string& text) {
  Scanner scanner(text, kSparseHeading);
  scanner.expect("fv[", "Illegal prefix.");
  const size_t dimension = scanner.number(',', "Illegal dimensionality.");
  const size_t count = scanner.number(']', "Illegal nnz.");
  scanner.expect("(", "Illegal format, ( missing.");
  // Indices are distinct and below the dimension, so there cannot be more entries than that. A
  // count of 0 is accepted and gives a vector without entries.
  if (dimension == 0 || count > dimension) scanner.refuse("Size and nnz do not match");

  FeatureVector features(dimension);
  auto& entries = features.data();
  for (size_t i = 0; i < count; ++i) {
    scanner.expect(" ", kSpaceMissing);
    const size_t index = scanner.number(':', "Illegal index.");
    if (index >= dimension) scanner.refuse("Illegal index.");
    // Indices must rise strictly, which rules out duplicates too. The first entry has no
    // predecessor, and rbegin() of an empty map must not be read.
    if (i > 0 && index <= entries.rbegin()->first) throw boost::numeric::ublas::external_logic();
    // The index is the largest so far, so the hint is exact and the insertion needs no search.
    entries.emplace_hint(entries.end(), index, scanner.letters<float>());
  }
  return features;
}

void Xml::xmlify(const std::vector<float>& values, std::ostream& out) {
  writeDense("float[", values, out);
}

void Xml::xmlify(const std::vector<double>& values, std::ostream& out) {
  writeDense("double[", values, out);
}

void Xml::xmlify(std::vector<size_t>& values, std::ostream& out) {
  writeDense("sizet[", values, out);
}

void Xml::xmlify(std::vector<unsigned short>& values, std::ostream& out) {
  writeDense("unsignedshort[", values, out);
}

void Xml::xmlify(const std::vector<int>& values, std::ostream& out) {
  writeDense("int[", values, out);
}

std::vector<float> Xml::deXmlifyFloatVector(const std::string& text) {
  return readReals<float>({text, "Xml::deXmlifyFloatVector(): Expected a vector."}, "float[");
}

std::vector<double> Xml::deXmlifyDoubleVector(const std::string& text) {
  return readReals<double>({text, "Xml::deXmlifyDoubleVector(): Expected a vector."}, "double[");
}

std::vector<size_t> Xml::deXmlifySizeTVector(const std::string& text) {
  return readIntegers<size_t>({text, "Xml::deXmlifySizeTVector(): Expected a vector."}, "sizet[",
                              "Illegal value.");
}

std::vector<unsigned short> Xml::deXmlifyUnsignedShortVector(const std::string& text) {
  return readIntegers<unsigned short>(
      {text, "Xml::deXmlifyUnsignedShortVector(): Expected a vector."}, "unsignedshort[",
      "Illegal index.");
}

// Takes numbers from between separators instead of using Scanner, whose number() refuses a minus
// sign. From "int[2]( -1 5)" it reads the count 2, then -1, which becomes the largest size_t, and
// 5.
std::vector<size_t> Xml::deXmlifyIntVector(const std::string& text) {
  const auto refusal = [] { return std::runtime_error(std::string(kSparseHeading)); };
  size_t position = std::string_view("int[").size();
  const auto nextNumber = [&] {
    constexpr const char* kSeparators = "][,;:() ";
    const size_t start = text.find_first_not_of(kSeparators, position);
    // Reached when the text holds fewer elements than its count claims, or ends before the count.
    if (start == text.npos) throw refusal();
    // For a number that ends the text this becomes npos: substr() then takes all that is left, and
    // another call finds nothing and refuses.
    position = text.find_first_of(kSeparators, start);
    return Io::parseInt(text.substr(start, position - start));
  };

  const int count = nextNumber();
  if (count == 0) throw refusal();
  if (count < 0) throw std::length_error("Xml::deXmlifyIntVector(): Negative count.");
  std::vector<size_t> values;
  // Each element takes at least one character, so the text's length bounds what an overstated
  // count can reserve.
  values.reserve(std::min<size_t>(count, text.size()));
  for (int i = 0; i < count; ++i) values.push_back(static_cast<size_t>(nextNumber()));
  return values;
}

}  // namespace tavex::jnx::utilities
