/*
 * Checks the XML text form of strings, numbers and vectors. Values are written and read back, and
 * exact texts pin the format as well, so a change made to both directions at once still shows.
 * Floating-point numbers travel as their bits spelled in letters, not as decimals, which keeps
 * them exact. Malformed text must end in an exception that names the reason.
 */
#include "jnx/utilities/xml.h"

#include <gmock/gmock.h>

#include <bit>
#include <boost/numeric/ublas/vector_sparse.hpp>
#include <functional>
#include <sstream>

#include "jnx/utilities/io.h"

namespace tavex::jnx::utilities {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::ThrowsMessage;

template <class Value>
std::string written(Value value) {
  std::ostringstream out;
  Xml::xmlify(value, out);
  return out.str();
}

TEST(XmlText, EscapesOnceAndRefusesOtherReferences) {
  // The text already contains "&lt;". Its ampersand is escaped again, so reading returns those
  // four characters and not a bracket.
  const std::wstring text = L"é<b> &lt; 'c\"";
  EXPECT_EQ(written(text), "é&lt;b&gt; &amp;lt; &apos;c&quot;");
  EXPECT_EQ(Xml::deXmlifyWEncrypted(written(text), false), text);
  EXPECT_EQ(Xml::deXmlifyWEncrypted(Io::encrypt(Io::toUTF8(text)), true), text);
  // A numeric reference, a bare ampersand and a reference without its semicolon are refused.
  for (const char* bad : {"&#65;", "a&", "&amp"}) {
    EXPECT_THAT([&] { Xml::deXmlify(bad); },
                ThrowsMessage<std::runtime_error>("XML for document wrong"));
  }
}

TEST(XmlNumbers, KeepEveryBit) {
  // Each half byte is added to '@', bytes running from lowest to highest. 1.0f is 0x3F800000, so
  // its bytes 00 00 80 3F become @@ @@ H@ CO.
  EXPECT_EQ(written(1.0f), "@@@@H@CO");
  // A double takes sixteen such letters, followed by two more '@'.
  EXPECT_EQ(written(1.0), "@@@@@@@@@@@@O@CO@@");
  // Only the low four bits of a letter count when reading, so P (0x50) means zero just as @ (0x40)
  // does.
  EXPECT_EQ(Xml::deXmlifyFloat("PPPPHPCO"), 1.0f);
  // Negative zero and a NaN with extra bits are included. The bits are compared because a NaN is
  // not equal to itself.
  for (uint32_t bits : {0x80000000u, 0x7FC01234u, 0x12345678u}) {
    EXPECT_EQ(std::bit_cast<uint32_t>(Xml::deXmlifyFloat(written(std::bit_cast<float>(bits)))),
              bits);
  }
  EXPECT_THROW(Xml::deXmlifyFloat("@@@@H@C"), std::runtime_error);
  EXPECT_THROW(Xml::deXmlifyDouble("@@@@H@CO"), std::runtime_error);
}

TEST(XmlVectors, DenseOnesComeBack) {
  EXPECT_EQ(written(std::vector{1.0f, 0.0f}), "float[2]( @@@@H@CO @@@@@@@@)\n");
  EXPECT_EQ(written(std::vector{1, -2}), "int[2]( 1 -2)\n");
  EXPECT_THAT(Xml::deXmlifyFloatVector(written(std::vector{0.1f, -7.0f})),
              ElementsAre(0.1f, -7.0f));
  EXPECT_THAT(Xml::deXmlifyDoubleVector(written(std::vector{0.1, 1e300})), ElementsAre(0.1, 1e300));
  EXPECT_THAT(Xml::deXmlifySizeTVector(written(std::vector<size_t>{0, 12345678})),
              ElementsAre(0, 12345678));
  // The value wraps to 16 bits: 70000 - 65536 = 4464.
  EXPECT_THAT(Xml::deXmlifyUnsignedShortVector("unsignedshort[1]( 70000)"), ElementsAre(4464));
  // The int reader accepts other characters in place of its prefix and separators, and a negative
  // number wraps to size_t.
  EXPECT_THAT(Xml::deXmlifyIntVector("xxxx3:1,-2;3"), ElementsAre(1, static_cast<size_t>(-2), 3));
}

TEST(XmlVectors, SparseOnesComeBack) {
  FeatureVector features(9);
  features[7] = -2.5f;
  features[2] = 1.0f;
  // The brackets hold the size and the number of stored entries. Entries come out by rising index,
  // though 7 was set before 2.
  EXPECT_EQ(written(features), "fv[9,2]( 2:@@@@H@CO 7:@@@@B@L@)\n");
  EXPECT_EQ(written(Xml::deXmlifyFv(written(features))), written(features));
  EXPECT_EQ(Xml::deXmlifyFv("fv[5,0](").size(), 5u);
  // The repeated index is refused by the sparse vector itself, hence the exception type of its
  // library.
  EXPECT_THROW(Xml::deXmlifyFv("fv[9,2]( 2:@@@@H@CO 2:@@@@H@CO)"),
               boost::numeric::ublas::external_logic);
}

TEST(XmlVectors, RefusalsGiveTheirReason) {
  using Reader = std::function<void(const std::string&)>;
  // Limits are tried one step beyond what is valid: index 5 in a vector of size 5, or a size_t of
  // nine digits where eight are read above. The huge feature vector has almost no text behind its
  // counts and must fail at its first value.
  const std::tuple<Reader, std::string, std::string> cases[] = {
      {Xml::deXmlifyFv, "fv", "Xml::deXmlify(): Expected a feature vector. Illegal prefix."},
      {Xml::deXmlifyFv, "fv[-1,0]()", "Illegal dimensionality."},
      {Xml::deXmlifyFv, "fv[1,0", "Illegal nnz."},
      {Xml::deXmlifyFv, "fv[0,0]()", "Size and nnz do not match"},
      {Xml::deXmlifyFv, "fv[5,1]( 5:@@@@H@CO)", "Illegal index."},
      {Xml::deXmlifyFv, "fv[99999999,99999999]( 1:@@", "Illegal value."},
      {Xml::deXmlifyFloatVector, "float[1]", "Illegal format, ( missing."},
      {Xml::deXmlifyFloatVector, "float[0]()", "Illegal Size."},
      {Xml::deXmlifyFloatVector, "float[2]( @@@@H@CO)", "Illegal format, expected space."},
      {Xml::deXmlifyDoubleVector, "double[1]( @@@@@@@@@@@@O@CO@", "Illegal format, expected )."},
      {Xml::deXmlifySizeTVector, "sizet[1]( 123456789)", "Illegal value."},
      {Xml::deXmlifyUnsignedShortVector, "unsignedshort[1]( 1", "Illegal index."},
      {Xml::deXmlifyIntVector, "int[3]( 1 2)", "Expected a feature vector."},
      {Xml::deXmlifyIntVector, "in", "Expected a feature vector."},
  };
  for (const auto& [read, text, reason] : cases) {
    // bind makes a call without arguments, as the matcher needs. Messages are compared by their
    // ending because the readers put their own text in front.
    EXPECT_THAT(std::bind(read, text), ThrowsMessage<std::runtime_error>(EndsWith(reason))) << text;
  }
}

}  // namespace
}  // namespace tavex::jnx::utilities
