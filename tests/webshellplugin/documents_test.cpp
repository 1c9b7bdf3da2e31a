// Document types, documents and pages through `exec`, over the stand-in document model.
#include <regex>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

// Sent for arguments of the wrong shape. Well-formed names or IDs that are not found get other
// texts, so comparing the whole text also tells which check refused the call.
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// googletest builds the fixture anew for each test, so each begins with empty stores and may count
// types and documents from zero.
class Documents : public ::testing::Test {
 protected:
  // Takes the list of field types as a JSON array and wraps it as the single argument: "[]" is
  // sent as "[[]]".
  Answer createType(std::string_view fieldTypes) {
    return host.answer("qahCreateDocumentTypeWithFieldTypes", "[" + std::string(fieldTypes) + "]");
  }
  // For creates that have to succeed: the name is taken out of the answer without a check.
  std::string typeName(std::string_view fieldTypes) {
    return *createType(fieldTypes).at("typeName").asString();
  }
  // The null documentID asks the plugin to make up an ID itself, which is then returned. Like
  // typeName, it expects the create to succeed.
  std::string createDocument(const std::string& type) {
    const Answer created =
        host.answer("qahCreateDocumentWithDocumentTypeAndId",
                    R"([{"documentTypeName": ")" + type + R"(", "documentID": null}])");
    return *created.at("documentID").asString();
  }
  // A missing key becomes the text "<absent>", so a comparison fails with a readable message
  // instead of dereferencing null.
  host::Value field(const Answer& answer, std::size_t index, std::string_view key) {
    const host::Value* found = answer.at("fields").asArray()->at(index).find(key);
    return found ? *found : host::Value("<absent>");
  }

  TestHost host;
};

// A null and an absent key are not the same here, which is easy to lose when the parsing is
// changed.
TEST_F(Documents, BuildsFieldTypesByTheirNullAndAbsenceRules) {
  // The first field has a null, the second leaves keys out, and the third has no name and gives
  // its flags as a number and a text.
  const Answer type = createType(
      R"([{"name": "amount", "dataType": "FLOAT", "required": "yes", "forceMatch": null},
          {"name": "date", "dataType": "int"}, {"required": 0, "hidden": "no"}])");
  ASSERT_TRUE(type.ok());
  EXPECT_TRUE(std::regex_match(*type.at("typeName").asString(),
                               std::regex("UserCreated_DocumentTypeObject_[0-9]{1,4}")));
  // The display name has a space before its number and the type name has none.
  EXPECT_TRUE(std::regex_match(*type.at("displayName").asString(),
                               std::regex("UserCreated_DocumentTypeObject_ [0-9]{1,4}")));
  const host::Array& fields = *type.at("fieldTypes").asArray();
  // The field without a name is kept, not skipped.
  ASSERT_EQ(fields.size(), 3u);
  // "yes" counts as true.
  EXPECT_EQ(*fields[0].find("required"), host::Value(true));
  // A forceMatch that is null reads as true, while the second field, which has no such key, gets
  // false.
  EXPECT_EQ(*fields[0].find("forceMatch"), host::Value(true));
  EXPECT_EQ(*fields[0].find("dataType"), host::Value("FLOAT"));
  // "int" is not taken over as a data type; the field falls back to STRING.
  EXPECT_EQ(*fields[1].find("dataType"), host::Value("STRING"));
  EXPECT_EQ(*fields[1].find("forceMatch"), host::Value(false));
  EXPECT_EQ(*fields[2].find("required"), host::Value(false));
  EXPECT_EQ(*fields[2].find("hidden"), host::Value(false));
  // A name that was never given stays absent from the description, rather than appearing as null.
  EXPECT_FALSE(fields[2].find("name"));
  // A type without profiles: no perfection keys, and the basic profile of zeros.
  EXPECT_EQ(type.at("ImagePerfectionProfile"), host::Value(host::Dictionary{}));
  const host::Value& basic = type.at("BasicSettingsProfile");
  EXPECT_EQ(*basic.find("outputBitDepth"), host::Value("INVALID_COLOR"));
  EXPECT_EQ(*basic.find("rotateType"), host::Value("ROTATE_NONE"));
  EXPECT_EQ(*basic.find("inputDocLongEdge"), host::Value(0.0f));
  EXPECT_EQ(type.at("docOrientation"), host::Value("ALIGNLONG"));
  EXPECT_EQ(type.at("sourceServer"), host::Value("SERVER_NONE"));
  // An empty list is a valid argument and makes a type without fields.
  EXPECT_EQ(createType("[]").at("fieldTypes"), host::Value(host::Array{}));
}

// A name drawn again would silently replace the stored type: the second create draws on.
TEST_F(Documents, ARepeatedDrawGetsAnotherNameAndKeepsBothTypes) {
  // The first create ends up with 42. The second meets 42 again, finds it taken and draws on until
  // 9 is free. The list has to hold enough draws for both creates.
  host.platform().randomSource().scriptDraws(10000, {42, 7, 42, 42, 9, 7});
  const std::string first = typeName("[]");
  const std::string second = typeName(R"([{"name": "x"}])");
  EXPECT_EQ(first, "UserCreated_DocumentTypeObject_42");
  EXPECT_EQ(second, "UserCreated_DocumentTypeObject_9");
  EXPECT_EQ(host.answer("qahGetDocumentTypes").message.asArray()->size(), 2u);
  // The first type was made without fields and the second with one, so a size of 1 here would mean
  // that the second had replaced the first.
  EXPECT_EQ(host.answer("qahGetDocumentTypeProperties", "[\"" + first + "\"]")
                .at("fieldTypes")
                .asArray()
                ->size(),
            0u);
}

// Deleting is checked by looking the type up again, since the answer to the delete says only that
// it went through.
TEST_F(Documents, DeletesAndListsTypes) {
  const std::string name = typeName("[]");
  // The unknown name beside the real one neither fails the call nor stops the real one from being
  // deleted.
  EXPECT_TRUE(host.answer("qahDeleteDocumentTypes", R"([["nothing", ")" + name + "\"]]").ok());
  const Answer gone = host.answer("qahGetDocumentTypeProperties", "[\"" + name + "\"]");
  EXPECT_EQ(gone.message,
            host::Value("The document type name you have sent is not exist in our records."));
  // A number in place of a name is refused as a wrong argument, unlike an unknown name.
  EXPECT_EQ(host.answer("qahDeleteDocumentTypes", "[[7]]").message,
            host::Value(kParametersIncorrect));
  // The store is empty by now, so a type is made first to give the removal something to do.
  typeName("[]");
  EXPECT_TRUE(host.answer("qahRemoveAllDocumentTypes").ok());
  EXPECT_EQ(host.answer("qahGetDocumentTypes").message, host::Value(host::Array{}));
}

// Follows one document from its type, through a page with an image, to its field values, and reads
// it back after the changes.
TEST_F(Documents, BuildsADocumentOfPagesAndUpdatesItsFieldsByName) {
  // The order matters below: amount is field 0 and date is field 1.
  const std::string type = typeName(R"([{"name": "amount"}, {"name": "date"}])");
  const std::string documentID = createDocument(type);
  // The made-up ID has the shape of a UUID, in capitals: groups of 8, 4, 4, 4 and 12 hex digits.
  EXPECT_TRUE(
      std::regex_match(documentID, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));

  // The side is matched without regard to case; an unknown word or a number gives FRONT instead of
  // a failure.
  const Answer page = host.answer("qahCreatePageObject", R"(["back"])");
  EXPECT_EQ(page.at("side"), host::Value("BACK"));
  EXPECT_EQ(host.answer("qahCreatePageObject", R"(["sideways"])").at("side"), host::Value("FRONT"));
  EXPECT_EQ(host.answer("qahCreatePageObject", "[7]").at("side"), host::Value("FRONT"));
  const std::string pageID = *page.at("pageID").asString();
  const std::string imageID = host.storePicture(testPicture(40, 30));
  const std::string pageAndImage =
      R"([{"pageID": ")" + pageID + R"(", "imageID": ")" + imageID + "\"}]";
  EXPECT_EQ(host.answer("qahAddImageToPage", pageAndImage).at("images").asArray()->size(), 1u);
  const std::string pageAndDocument =
      R"([{"pageID": ")" + pageID + R"(", "documentID": ")" + documentID + "\"}]";
  EXPECT_TRUE(host.answer("qahAddPageToDocument", pageAndDocument).ok());
  // The page already belongs to the document when its side changes from BACK to FRONT. The
  // document read next shows FRONT, so it does not keep the page as it was when added.
  host.answer("qahSetPageProperties", R"([{"pageID": ")" + pageID + R"(", "side": ""}])");

  const Answer document = host.answer("qahGetDocumentProperties", "[\"" + documentID + "\"]");
  const host::Value& shown = document.at("pages").asArray()->at(0);
  EXPECT_EQ(*shown.find("side"), host::Value("FRONT"));
  // Adding the page also wrote the document's ID into the page.
  EXPECT_EQ(*shown.find("documentID"), host::Value(documentID));
  EXPECT_EQ(*shown.find("images")->asArray()->at(0).find("ID"), host::Value(imageID));
  EXPECT_EQ(*document.at("documentType").find("typeName"), host::Value(type));

  // An update has to cover the document's fields: one entry for a type with two is refused.
  const std::string one = R"([{"documentID": ")" + documentID +
                          R"(", "fields": [{"fieldType": {"name": "date"}, "value": "1"}]}])";
  EXPECT_EQ(host.answer("qahUpdateFields", one).message, host::Value(kParametersIncorrect));
  // The entries come in the reverse order of the type, so matching by position would put "2024"
  // into amount.
  const std::string both = R"([{"documentID": ")" + documentID +
                           R"(", "fields": [{"fieldType": {"name": "date"}, "value": "2024"},
                              {"fieldType": {"name": "amount"}, "value": 5, "valid": "yes",
                               "errorDescription": "e"}]}])";
  EXPECT_TRUE(host.answer("qahUpdateFields", both).ok());
  const Answer updated = host.answer("qahGetDocumentProperties", "[\"" + documentID + "\"]");
  // The value keeps its kind: 5 stays a number, while the date stays text.
  EXPECT_EQ(field(updated, 0, "value"), host::Value(5));
  EXPECT_EQ(field(updated, 0, "valid"), host::Value(true));
  EXPECT_EQ(field(updated, 0, "errorDescription"), host::Value("e"));
  EXPECT_EQ(field(updated, 1, "value"), host::Value("2024"));
  // An entry that leaves `valid` out makes the field invalid.
  EXPECT_EQ(field(updated, 1, "valid"), host::Value(false));
}

// Each refusal names what was not found. The counts at the end show that the refused creates left
// no document behind.
TEST_F(Documents, FailsOnUnknownIDsAndLeavesThingsUnchanged) {
  const std::string type = typeName(R"([{"name": "a"}])");
  const std::string documentID = createDocument(type);
  const Answer page = host.answer("qahCreatePageObject");
  const std::string pageID = *page.at("pageID").asString();
  // The page exists and only the image is unknown; the message covers both.
  EXPECT_EQ(
      host.answer("qahAddImageToPage", R"([{"pageID": ")" + pageID + R"(", "imageID": "zz"}])")
          .message,
      host::Value("The page id or image id is not exist in our records."));
  EXPECT_EQ(host.answer("qahAddPageToDocument",
                        R"([{"pageID": "nope", "documentID": ")" + documentID + "\"}]")
                .message,
            host::Value("The document id or page id is not exist in our records."));
  // A missing documentID is reported like an unknown one, not as a wrong argument.
  EXPECT_EQ(host.answer("qahUpdateFields", R"([{"fields": []}])").message,
            host::Value("The document id you have sent is not exist in our records."));
  EXPECT_EQ(host.answer("qahCreateDocumentWithDocumentType", R"(["missing"])").message,
            host::Value("The document type name you have sent is not exist in our records."));
  // Only null or a text will do as an ID; a number is refused even though the type exists.
  EXPECT_EQ(host.answer("qahCreateDocumentWithDocumentTypeAndId",
                        R"([{"documentTypeName": ")" + type + R"(", "documentID": 7}])")
                .message,
            host::Value(kParametersIncorrect));
  // The same explicit ID twice leaves one document, the second.
  for (int i = 0; i < 2; ++i) {
    host.answer("qahCreateDocumentWithDocumentTypeAndId",
                R"([{"documentTypeName": ")" + type + R"(", "documentID": "D"}])");
  }
  // A page deleted from the store stays in its document.
  host.answer("qahAddPageToDocument",
              R"([{"pageID": ")" + pageID + R"(", "documentID": ")" + documentID + "\"}]");
  // The page is gone from the page store, but the document still lists it.
  host.answer("qahDeletePages", "[[\"" + pageID + "\"]]");
  EXPECT_EQ(host.answer("qahGetDocumentProperties", "[\"" + documentID + "\"]")
                .at("pages")
                .asArray()
                ->size(),
            1u);
  // The two are the document with the made-up ID and "D", which counts once although it was
  // created twice.
  EXPECT_EQ(host.answer("qahGetDocumentIds").message.asArray()->size(), 2u);
  host.answer("qahRemoveAllDocuments");
  EXPECT_EQ(host.answer("qahGetDocumentIds").message, host::Value(host::Array{}));
}

}  // namespace
}  // namespace webshell::testing
