/*
 * Checks that SVM models survive being written and read back as XML text, as prefixed records in a
 * stream, as database rows and as compact binary data. Small helpers build a model and turn it
 * into text or bytes. The tests then compare what comes back, or damage the output and expect a
 * particular error. Error texts are compared in full, so a change of wording breaks these tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "samples.h"
#include "vel/classification/svm/compact_multi_model_serializer.h"
#include "vel/classification/svm/model_serializers.h"

namespace tavex::vel::classification::svm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Chosen to strain the format: a name that XML must escape, a threshold with more digits than the
// text keeps, a tiny negative entry, and a support vector that has a size but no entries.
BinaryModel sampleModel() {
  BinaryModel model;
  model.setName("a&b");
  model.setThreshold(0.123456789f);
  model.setKernelType(LINEAR);
  model.setCosts({2.0f, 1.0f});
  model.setSupportVectors({{0.25f, sparse(4, {{1, 0.1f}, {3, -7.7e-9f}})}, {-1.0f, sparse(4, {})}});
  return model;
}

MultiModel sampleMulti(const std::string& name) {
  MultiModel multi;
  multi.setName(name);
  multi.setBinaryModels({sampleModel(), sampleModel()});
  return multi;
}

std::string textOf(const BinaryModel& model) {
  std::ostringstream out;
  BinaryModelSerializer::serialize(model, out);
  return out.str();
}

// Takes the text by value, so that the parser works on a buffer of its own and the caller's string
// can be used again.
BinaryModel readBinary(std::string text) { return BinaryModelSerializer::deserialize(text.data()); }

TEST(ModelXmlTest, BinaryModelRoundTrips) {
  const std::string text = textOf(sampleModel());
  EXPECT_THAT(
      text,
      StartsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BinaryModel name=\"a&amp;b\">\n"
                 "<Calibration a=\"0\" b=\"0\"/>\n"));
  const BinaryModel back = readBinary(text);
  EXPECT_EQ(back.getName(), "a&b");
  // The text holds six significant digits, so 0.123456789 comes back as 0.123457. The vector
  // entries below have few enough digits to return exactly.
  EXPECT_EQ(back.getThreshold(), 0.123457f);
  EXPECT_EQ(back.getKernelType(), LINEAR);
  EXPECT_EQ(back.getCosts(), std::make_pair(2.0f, 1.0f));
  ASSERT_EQ(back.getSupportVectors().size(), 2u);
  const FeatureVector& vector = back.getSupportVectors()[0].second;
  EXPECT_EQ(vector.size(), 4u);
  EXPECT_EQ(vector(1), 0.1f);
  EXPECT_EQ(vector(3), -7.7e-9f);
  EXPECT_EQ(back.getSupportVectors()[1].first, -1.0f);
}

// Each case swaps one piece of a good document, so that the failure can come from that piece
// alone. An empty `failure` marks a change that must be accepted: a kernel type the reader does
// not know becomes UNKNOWN instead of an error.
TEST(ModelXmlTest, WrongNodesAndAttributesAreRefused) {
  std::string text = textOf(sampleModel());
  const struct {
    std::string from, to, failure;
  } cases[] = {
      {"<Costs positive", "<Costs cost=\"1\" positive", "[01020] XML for model wrong."},
      {"<BinaryModel name=\"a&amp;b\">", "<Model name=\"x\">",
       "[01019] Expected node 'BinaryModel', but got 'Model'."},
      {"<Threshold value", "<Threshold extra=\"1\" value", "[01020] XML for model wrong."},
      {"type=\"linear\"", "type=\"RBF\"", ""},
  };
  for (const auto& c : cases) {
    std::string changed = text;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    if (c.failure.empty()) {
      EXPECT_EQ(readBinary(changed).getKernelType(), UNKNOWN);
    } else {
      EXPECT_THAT([&] { readBinary(changed); }, ThrowsMessage<std::runtime_error>(c.failure))
          << c.to;
    }
  }
  EXPECT_THAT([] { readBinary(""); },
              ThrowsMessage<std::runtime_error>(
                  "[01017] Expected node 'BinaryModel', but no node was available."));
}

TEST(ModelXmlTest, MultiModelsNeedNameAndCount) {
  std::ostringstream out;
  MultiModelSerializer::serializeToStream(sampleMulti("x&y"), out);
  std::string text = out.str();
  EXPECT_EQ(MultiModelSerializer::deserialize(text.data()).getName(), "x&y");
  // The heads in turn lack the count, have an empty name and carry an extra attribute. The whole
  // opening line is replaced, and the binary models below it stay intact.
  for (const char* head : {"<MultiModel name=\"m\">", "<MultiModel name=\"\" n=\"2\">",
                           "<MultiModel name=\"m\" n=\"2\" k=\"1\">"}) {
    std::string changed = out.str();
    changed.replace(changed.find("<MultiModel"),
                    changed.find('\n', changed.find("<MultiModel")) - changed.find("<MultiModel"),
                    head);
    EXPECT_THAT([&] { MultiModelSerializer::deserialize(changed.data()); },
                ThrowsMessage<std::runtime_error>("[01020] XML for model wrong."))
        << head;
  }
  // A stream that has already failed must be reported as bad XML, not read as an empty model.
  std::istringstream failed;
  failed.setstate(std::ios::failbit);
  EXPECT_THAT([&] { MultiModelSerializer::deserialize(failed, false); },
              ThrowsMessage<std::runtime_error>("[01020] XML for model wrong."));
}

// The prefix is a line with the record's length, which lets several records share one stream:
// reading the first must stop exactly where the second begins. A length of 0 stands for an empty
// model.
TEST(ModelXmlTest, PrefixedRecordsReadBackInOrder) {
  std::stringstream stream;
  MultiModelSerializer::serialize(sampleMulti("first"), stream, true);
  MultiModelSerializer::serialize(sampleMulti("second"), stream, true);
  EXPECT_EQ(MultiModelSerializer::deserialize(stream, true).getName(), "first");
  EXPECT_EQ(MultiModelSerializer::deserialize(stream, true).getName(), "second");
  std::istringstream zero("0\n");
  EXPECT_TRUE(MultiModelSerializer::deserialize(zero, true).isEmpty());

  std::ostringstream out;
  MultiModelSerializer::serialize(sampleMulti("cut"), out, true);
  // Without its last 20 bytes the record is shorter than its prefix says.
  std::istringstream cut(out.str().substr(0, out.str().size() - 20));
  EXPECT_THAT([&] { MultiModelSerializer::deserialize(cut, true); },
              ThrowsMessage<std::runtime_error>("[01020] XML for model wrong."));
  // The prefix claims two billion where 11 characters follow; this must end in the ordinary error.
  std::istringstream claim("2000000000\n<MultiModel");
  EXPECT_THAT([&] { MultiModelSerializer::deserialize(claim, true); },
              ThrowsMessage<std::runtime_error>("[01020] XML for model wrong."));
}

// Gives each test a fresh database in memory, so that rows and triggers do not carry over.
class ModelRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.Open(":memory:")); }
  jnx::sqlite::native::SQLiteWrapper db;
};

TEST_F(ModelRowsTest, RowsAreReplacedAllOrNothing) {
  // The quotes in the table name force the serializer to quote it as an identifier with the quotes
  // doubled, as the test's own SQL does. Writing id 7 twice must leave one row.
  const std::string table = "svm \"models\"";
  MultiModelSerializer::serialize(sampleMulti("one"), db, table, 7);
  MultiModelSerializer::serialize(sampleMulti("two"), db, table, 7);
  EXPECT_EQ(MultiModelSerializer::deserialize(db, table, 7).getName(), "two");
  ASSERT_EQ(db.Query("select count(*) from \"svm \"\"models\"\"\""), SQLITE_OK);
  ASSERT_TRUE(db.Read());
  EXPECT_EQ(db.GetInt(0), 1);

  // The trigger makes every insert fail. Replacing a row takes away the old one, so the failed
  // write must be undone as a whole: model "two" has to be there afterwards.
  ASSERT_EQ(db.Execute("create trigger refuse before insert on \"svm \"\"models\"\"\" "
                       "begin select raise(abort, 'refused'); end"),
            SQLITE_DONE);
  EXPECT_THAT([&] { MultiModelSerializer::serialize(sampleMulti("three"), db, table, 7); },
              ThrowsMessage<std::runtime_error>("Model store: refused"));
  EXPECT_EQ(MultiModelSerializer::deserialize(db, table, 7).getName(), "two");
  EXPECT_THAT(
      [&] { MultiModelSerializer::deserialize(db, table, 8); },
      ThrowsMessage<std::runtime_error>("Model store: no model with id 8 in table svm \"models\""));

  // Binary models go through the same kind of table, and a negative id is as good as any other.
  BinaryModelSerializer::serialize(sampleModel(), db, "binary", -3);
  EXPECT_EQ(BinaryModelSerializer::deserialize(db, "binary", -3).getName(), "a&b");
}

// The outer index of `table` is the feature, and each inner list holds that feature's (class,
// weight) pairs; `thresholds` has one value per class.
CompactMultiModel compactOf(std::vector<std::vector<ClassWeight>> table,
                            std::vector<float> thresholds) {
  CompactMultiModel model;
  model.setThresholds(thresholds);
  model.setFeatures(table);
  return model;
}

std::string bytesOf(const CompactMultiModel& model) {
  std::ostringstream out;
  CompactMultiModelSerializer().serialize(model, out);
  return out.str();
}

CompactMultiModel readCompact(const std::string& bytes) {
  std::istringstream in(bytes);
  return CompactMultiModelSerializer().deserialize(in);
}

TEST(CompactModelTest, CodesDecodeExactlyAtTheRangeEnds) {
  // The weights -2 and 2 are the ends of the range that the codes span, and both must come back
  // without rounding. Feature 1 has no weights and must stay empty, although the file holds a code
  // for it too.
  const CompactMultiModel model = compactOf({{{0, -2.0f}}, {}, {{1, 2.0f}}}, {0.5f, -1.0f});
  const std::string bytes = bytesOf(model);
  // 32 bytes of four-byte values, then 3 features * 2 classes * 2 bytes = 12 bytes of codes.
  ASSERT_EQ(bytes.size(), 44u);
  // The length is given because the literal contains zero bytes, at which the string would
  // otherwise end.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x39\x30\x00\x00\x1F\x31\x54\x47", 8));
  const CompactMultiModel back = readCompact(bytes);
  EXPECT_THAT(back.getThresholds(), ElementsAre(0.5f, -1.0f));
  ASSERT_EQ(back.getFeatures().size(), 3u);
  EXPECT_THAT(back.getFeatures()[0], ElementsAre(Pair(0u, -2.0f)));
  EXPECT_TRUE(back.getFeatures()[1].empty());
  EXPECT_THAT(back.getFeatures()[2], ElementsAre(Pair(1u, 2.0f)));

  // Positive weights alone: the zero code must still mean zero.
  const CompactMultiModel positive =
      readCompact(bytesOf(compactOf({{{0, 1.0f}}, {{0, 2.0f}}, {}}, {0.0f})));
  EXPECT_THAT(positive.getFeatures()[0], ElementsAre(Pair(0u, 1.0f)));
  EXPECT_THAT(positive.getFeatures()[1], ElementsAre(Pair(0u, 2.0f)));
  EXPECT_TRUE(positive.getFeatures()[2].empty());
}

TEST(CompactModelTest, OtherByteOrdersAndDamagedFiles) {
  const std::string bytes = bytesOf(compactOf({{{0, -2.0f}}, {}, {{1, 2.0f}}}, {0.5f, -1.0f}));
  // Every value reversed, as a writer of the other byte order leaves it.
  std::string reversed = bytes;
  auto flip = [&](std::size_t at, std::size_t size) {
    std::reverse(reversed.begin() + at, reversed.begin() + at + size);
  };
  // Each value is reversed within its own width: four bytes up to offset 32, two bytes for the
  // codes behind it.
  for (std::size_t at = 0; at < 32; at += 4) flip(at, 4);
  for (std::size_t at = 32; at < 44; at += 2) flip(at, 2);
  const CompactMultiModel back = readCompact(reversed);
  EXPECT_THAT(back.getThresholds(), ElementsAre(0.5f, -1.0f));
  EXPECT_THAT(back.getFeatures()[2], ElementsAre(Pair(1u, 2.0f)));

  // Data with an unknown beginning reads as an empty model without an error; data that begins well
  // but stops short, as below, throws.
  EXPECT_TRUE(readCompact("ABCDEFGH and more").getThresholds().empty());
  EXPECT_THAT([&] { readCompact(bytes.substr(0, 40)); },
              ThrowsMessage<std::runtime_error>("Compact model: the file ends early"));
  // After a good beginning comes the largest signed 32-bit number, low byte first, and then
  // nothing. The reader must report the early end rather than fail in some other way over the
  // size.
  std::string huge = bytes.substr(0, 8) + std::string("\xFF\xFF\xFF\x7F", 4);
  EXPECT_THAT([&] { readCompact(huge); },
              ThrowsMessage<std::runtime_error>("Compact model: the file ends early"));
}

}  // namespace
}  // namespace tavex::vel::classification::svm
