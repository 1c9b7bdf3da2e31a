// The chip reader and the glare remover through `exec`, over the stand-in kit's scripted reader
// and remover.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/platform/base64.h"

namespace webshell::testing {
namespace {

// Each test gets its own host, so queued results, recorded kit calls and stored images never carry
// over from one test to the next. A test queues what the kit will return, sends an action as a
// page would, and then compares the answers gathered under a callback id with the arguments that
// the kit recorded. Results of reads and verifications arrive under the listener's id, not the id
// of the call that asked for them.
class ChipsAndGlare : public ::testing::Test {
 protected:
  standin::Scripts& scripts() { return host.kit().scripts(); }
  TestHost host;
};

TEST_F(ChipsAndGlare, ReadsAChipIntoTheListenerAndLogsNothingOfIt) {
  host.answer("qagNFCAddReadTagListener", "[]", "R");
  host.answer("qamEnableLogging");
  // Every field of the chip's zone, each with a value that no log line holds otherwise.
  auto tag = std::make_shared<kit::TVXTagData>();
  kit::TVXMRZResult& zone = tag->mrzResult;
  // The pointers lead into the tag itself, because `zone` is a reference to its `mrzResult`;
  // writing through them fills the chip that is queued below.
  const std::pair<const char*, std::optional<std::string>*> fields[] = {
      {"mrz", &zone.mrz},
      {"documentCode", &zone.documentCode},
      {"issuingStateCode", &zone.issuingStateCode},
      {"documentNumber", &zone.documentNumber},
      {"personalNumber", &zone.personalNumber},
      {"gender", &zone.gender},
      {"givenNames", &zone.givenNames},
      {"surname", &zone.surname},
      {"nationalityCode", &zone.nationalityCode},
      {"dateOfBirth", &zone.dateOfBirth},
      {"dateOfExpiry", &zone.dateOfExpiry},
  };
  host::Dictionary expectedZone;
  // One pass fills both the chip and the expected event, so "mrz" holds "chip-mrz" on both sides.
  // The shared prefix lets a single search of the log cover all eleven fields.
  for (const auto& [key, field] : fields) {
    *field = std::string("chip-") + key;
    expectedZone.emplace(key, **field);
  }
  tag->faceImage = testPicture(600, 800);
  tag->documentSecurityObject = std::vector<std::uint8_t>{1, 2, 3, 250};
  scripts().nfcRead.queue({tag});
  host.call("qagNFCReadTag",
            R"([{"idNumber": "X1", "dateOfBirth": "800101", "expirationDate": "300101"}])", "C");
  host.settle();
  // The read's own callback stays silent even on success; the outcome goes to "R".
  EXPECT_TRUE(host.answersFor("C").empty());
  EXPECT_EQ(scripts().calls.last("nfc.readTag").values, (host::Array{"X1", "800101", "300101"}));
  const std::vector<Answer> events = host.answersFor("R");
  // The first answer under "R" is the registration's own, so the chip's event is at index 1.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].origin, Origin::Kit);
  EXPECT_EQ(events[1].at("mrzResult"), host::Value(expectedZone));
  const auto face = platform::base64Decode(*events[1].at("faceImage").asString());
  ASSERT_TRUE(face);
  const auto picture = host.platform().codec().decode(face->data(), face->size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 600);
  const std::string securityObject = *events[1].at("documentSecurityObject").asString();
  // The bytes 1, 2, 3 encode as "AQID" and 250 as "+g==", so the value also pins the base64
  // alphabet that uses '+'.
  EXPECT_EQ(securityObject, "AQID+g==");
  // The first 32 characters stand for 24 bytes of the picture, enough to find a log line that
  // holds only its beginning.
  const std::string face64 = events[1].at("faceImage").asString()->substr(0, 32);
  for (const std::string& line : host.platform().systemLog().lines()) {
    EXPECT_EQ(line.find("X1"), std::string::npos) << line;
    EXPECT_EQ(line.find("chip-"), std::string::npos) << line;
    EXPECT_EQ(line.find(securityObject), std::string::npos) << line;
    EXPECT_EQ(line.find(face64), std::string::npos) << line;
  }

  // Without a face or a security object; then a failed read with its kit code.
  scripts().nfcRead.queue({std::make_shared<kit::TVXTagData>()});
  host.answer("qagNFCReadTag", "[{}]", "R");
  // A missing face is sent as an empty string, while a missing security object leaves its key out
  // altogether.
  EXPECT_EQ(host.answersFor("R").back().at("faceImage"), host::Value(""));
  EXPECT_FALSE(host.answersFor("R").back().message.find("documentSecurityObject"));
  // Nothing is queued for this third read, which makes it the failing one.
  host.call("qagNFCReadTag", "[{}]", "C");
  host.settle();
  EXPECT_EQ(host.answersFor("R").back().status, host::ResultStatus::Error);
  EXPECT_EQ(host.answersFor("R").back().at("ErrorMsg"), host::Value("Not available"));
}

TEST_F(ChipsAndGlare, VerifiesAgainstAMasterListInsideTheBundleOnly) {
  host.answer("qagNFCAddDocumentSecurityObjectVerificationListener", "[]", "V");
  scripts().nfcVerify.queue({true, 0});
  host.call("qagNFCVerifyDocumentSecurityObject",
            R"([{"documentSecurityObject": "AQID+g==", "iOSMasterListPath": "ml/list"}])", "C");
  host.settle();
  EXPECT_TRUE(host.answersFor("C").empty());
  const host::Array verified = scripts().calls.last("nfc.verify").values;
  EXPECT_EQ(verified.at(0), host::Value(host::Bytes({1, 2, 3, 250})));
  // The page's relative path is resolved below the bundle and reaches the kit as a file URL.
  EXPECT_EQ(verified.at(1), host::Value("file://" + host.bundle() + "/ml/list"));
  EXPECT_EQ(host.answersFor("V").back().message,
            fromJson(R"({"eventType": "eventRaised", "isCertificateValid": 1})"));
  // A path that climbs out with ".." is refused under the call's own id, and the count below stays
  // at 1 because the kit is never asked.
  EXPECT_EQ(
      host.answer("qagNFCVerifyDocumentSecurityObject",
                  R"([{"documentSecurityObject": "AQID", "iOSMasterListPath": "../list"}])", "C")
          .message,
      host::Value("The parameters you have sent are incorrect."));
  EXPECT_EQ(scripts().calls.count("nfc.verify"), 1u);
  scripts().nfcVerify.queue({false, 0});
  host.call("qagNFCVerifyDocumentSecurityObject", R"([{"iOSMasterListPath": "ml/list"}])", "C");
  host.settle();
  // The false flag alone makes this an error: the text still reads "Success", so only the status
  // tells the two outcomes apart.
  EXPECT_EQ(host.answersFor("V").back().status, host::ResultStatus::Error);
  EXPECT_EQ(host.answersFor("V").back().at("ErrorMsg"), host::Value("Success"));
  // Removed, the listener hears no later result.
  host.answer("qagNFCRemoveDocumentSecurityObjectVerificationListener", "[]", "off");
  scripts().nfcVerify.queue({true, 0});
  host.call("qagNFCVerifyDocumentSecurityObject", R"([{"iOSMasterListPath": "l"}])", "C");
  host.settle();
  // The three are the registration's answer, the valid result and the invalid one.
  EXPECT_EQ(host.answersFor("V").size(), 3u);
}

TEST_F(ChipsAndGlare, RemovesGlareFromTwoStoredImages) {
  const std::string a = host.storePicture(testPicture(20, 10));
  const std::string b = host.storePicture(testPicture(20, 10));
  EXPECT_EQ(host.answer("qagGRRemoveGlare", "[[\"" + a + "\"]]").message,
            host::Value("Size should not be more or less than two images."));
  EXPECT_EQ(host.answer("qagGRRemoveGlare", "[[\"" + a + "\", \"zz\"]]").message,
            host::Value("The image id you have sent is not valid."));
  // Both the wrong number of images and the unknown id are caught before the kit is called.
  EXPECT_EQ(scripts().calls.count("glare.removeGlare"), 0u);
  scripts().glareRemoval.queue({0, testPicture(40, 30)});
  const Answer removed = host.answer("qagGRRemoveGlare", "[[\"" + a + "\", \"" + b + "\"]]");
  EXPECT_EQ(removed.at("width"), host::Value(30));
  EXPECT_EQ(scripts().calls.last("glare.removeGlare").values, (host::Array{host::Array{a, b}}));
  // The two inputs stay stored and the result joins them, which makes three.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(3));
  scripts().glareRemoval.queue({5});
  // The same id given twice passes the checks on count and ids, so this failure comes from the
  // queued code 5.
  const Answer failed = host.answer("qagGRRemoveGlare", "[[\"" + a + "\", \"" + a + "\"]]");
  EXPECT_EQ(failed.status, host::ResultStatus::Error);
  EXPECT_TRUE(failed.message.find("ErrorMsg"));
  // A failed removal stores nothing, so the total is still three.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(3));

  scripts().glareFraction.queue(0.25);
  // The fraction reaches the page as text, not as a number.
  EXPECT_EQ(host.answer("qagGRGetGlareFraction", "[\"" + a + "\"]").message, host::Value("0.25"));
  EXPECT_EQ(host.answer("qagGRGetGlareFraction", "[\"zz\"]").message,
            host::Value("The image id you have sent is not valid."));
}

}  // namespace
}  // namespace webshell::testing
