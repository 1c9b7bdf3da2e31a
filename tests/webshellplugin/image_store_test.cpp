// The image store's actions through `exec`, over the working stand-in kit.
#include <filesystem>

#include <gtest/gtest.h>

#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Drives the image store's actions as a page would: a case sends JSON argument text through the
// test host and checks the answer's status, message or origin, and often the files under
// Documents. Most cases first import a picture and keep its ID, which the later actions name; they
// then read the stored state back through the properties action or by decoding the written file.
// The fixture gives each of its cases a host of its own, so neither images nor files carry over.
// One case builds a host over folders it lays out itself, and the last talks to the store object
// directly.
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kUnableToGenerate = "Unable to generate qafImage as file url is invalid.";

// Wraps the text as a JSON array of one string, so abc becomes ["abc"]. Nothing is escaped, so the
// text must hold no quote or backslash.
std::string quoted(const std::string& text) { return "[\"" + text + "\"]"; }

class ImageStore : public ::testing::Test {
 protected:
  // Imports the 1000 by 600 picture through base64 and answers its ID.
  std::string importPicture() {
    const Answer answer =
        host.answer("qafGetImageFromBase64", quoted(pngBase64(testPicture(1000, 600))));
    // EXPECT rather than ASSERT, because gtest's fatal macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_TRUE(answer.ok());
    return *answer.at("ID").asString();
  }
  Answer properties(const std::string& imageID) {
    return host.answer("qafGetImageProperties", quoted(imageID));
  }
  // Takes a path relative to Documents and decodes the file with the kit's own codec, so a result
  // shows that the file both exists and holds a picture.
  std::optional<platform::PlatformImage> decodedFile(const std::string& path) {
    return host.kit().platform().codec().loadFile(host.documents() + "/" + path);
  }

  // gtest builds a new fixture for each case, so the store starts empty; the exact totals checked
  // below depend on that.
  TestHost host;
};

TEST_F(ImageStore, ImportsBase64WithWidthAndHeightSwapped) {
  const Answer answer =
      host.answer("qafGetImageFromBase64", quoted(pngBase64(testPicture(1000, 600))));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.origin, Origin::GlobalQueue);
  // The picture is 1000 wide and 600 high, yet the answer gives width 600 and height 1000. The
  // sides differ so that the swap shows; a square picture would pass either way.
  EXPECT_EQ(answer.at("width"), host::Value(600));
  EXPECT_EQ(answer.at("height"), host::Value(1000));
  EXPECT_EQ(answer.at("representation"), host::Value("IMAGE_REP_BITMAP"));
  EXPECT_EQ(answer.at("outputColor"), host::Value("0"));
  EXPECT_EQ(answer.at("imageFileBufferSize"), host::Value(0));
  EXPECT_EQ(answer.at("mimeType"), host::Value("MIMETYPE_UNKNOWN"));
  EXPECT_EQ(answer.at("barcodes"), host::Value(host::Array{}));
  // An image that has only a bitmap has no "filePath" key at all, rather than an empty one.
  EXPECT_EQ(answer.message.find("filePath"), nullptr);
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
}

TEST_F(ImageStore, RefusesTextThatHoldsNoPicture) {
  // Three ways to fail: characters outside the base64 alphabet, well-formed base64 that holds no
  // picture, and a real PNG behind a data URL prefix, which is not stripped.
  for (const std::string& text : {std::string("not base64!"), std::string("Zm9vYmFy"),
                                  "data:image/png;base64," + pngBase64(testPicture(4, 4))}) {
    const Answer answer = host.answer("qafGetImageFromBase64", quoted(text));
    EXPECT_EQ(answer.status, host::ResultStatus::Error);
    EXPECT_EQ(answer.message, host::Value(kParametersIncorrect));
  }
  // A refused import must leave no entry behind, so the total is still zero after all three.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(0));
}

TEST_F(ImageStore, ChecksTheImageArgumentOfEachAction) {
  // A missing or null argument is refused as incorrect parameters, while a string that names no
  // stored image gets the message about the ID. Each action must keep the two apart.
  for (const char* action :
       {"qafGetImageProperties", "qafGetImageToBase64", "qafGetImageAsBlob", "qafImageReadFromFile",
        "qafClearimageBitMap", "qafDeleteFileFromDisk", "qafGetImageSize"}) {
    EXPECT_EQ(host.answer(action, "[]").message, host::Value(kParametersIncorrect)) << action;
    EXPECT_EQ(host.answer(action, "[null]").message, host::Value(kParametersIncorrect)) << action;
    EXPECT_EQ(host.answer(action, "[\"nope\"]").message,
              host::Value("The image id you have sent is not valid."))
        << action;
  }
}

TEST_F(ImageStore, WritesUnderDocumentsAndOnlyOnce) {
  const std::string imageID = importPicture();
  // The path has no extension and the image's type is still unknown; the write then settles on PNG
  // and adds ".png".
  const std::string argument = R"([{"imageID": ")" + imageID + R"(", "filePath": "a/b"}])";
  const Answer written = host.answer("qafImageWriteToFile", argument);
  ASSERT_TRUE(written.ok()) << toJson(written.message);
  EXPECT_TRUE(written.message.find("ErrorMsg"));
  const auto file = decodedFile("a/b.png");
  ASSERT_TRUE(file);
  // The file keeps the picture's true orientation, 1000 by 600; the swap is only in the described
  // properties.
  EXPECT_EQ(file->width(), 1000);
  EXPECT_EQ(file->height(), 600);
  const Answer described = properties(imageID);
  EXPECT_EQ(described.at("filePath"), host::Value("a/b.png"));
  EXPECT_EQ(described.at("mimeType"), host::Value("MIMETYPE_PNG"));
  // The bitmap stays in memory after the write, so the image now counts as both bitmap and file.
  EXPECT_EQ(described.at("representation"), host::Value("IMAGE_REP_BOTH"));
  EXPECT_EQ(described.at("fileRep"), host::Value("FILE_STORED"));
  // The same argument again is refused because the image already has a file, which is why the
  // other cases import a new image for each write.
  EXPECT_EQ(host.answer("qafImageWriteToFile", argument).message,
            host::Value("Failed to write Image to File - Given Image already in File format."));
}

TEST_F(ImageStore, KeepsWritesInsideDocuments) {
  // Where "../x" would land, next to Documents, once the extension is added.
  const std::string outside = fs::path(host.documents()).parent_path() / "x.png";
  // All three climb one level above Documents: directly, through a folder that is entered and left
  // again, and behind a leading slash.
  for (const char* path : {"../x", "a/../../x", "/../x"}) {
    // A new image each time, so that a refusal can only come from the path and not from an earlier
    // write.
    const std::string imageID = importPicture();
    const Answer answer =
        host.answer("qafImageWriteToFile",
                    R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + path + "\"}]");
    EXPECT_EQ(answer.message, host::Value(kParametersIncorrect)) << path;
    EXPECT_FALSE(platform::fileExists(outside));
  }
  // Dots alone are no reason to refuse: "a/../c" resolves to "c" inside Documents, and the image
  // is described by the resolved path, "c.png".
  const std::string imageID = importPicture();
  EXPECT_TRUE(host.answer("qafImageWriteToFile",
                          R"([{"imageID": ")" + imageID + R"(", "filePath": "a/../c"}])")
                  .ok());
  EXPECT_TRUE(decodedFile("c.png"));
  EXPECT_EQ(properties(imageID).at("filePath"), host::Value("c.png"));
}

TEST_F(ImageStore, AFailedWriteKeepsTheFileItWouldReplace) {
  const std::string imageID = importPicture();
  const std::string kept = "kept bytes";
  fs::create_directories(host.documents() + "/a");
  // The bytes are plain text at the very name that "a/b" resolves to, so any write that reached
  // the file would change them.
  platform::writeWholeFile(host.documents() + "/a/b.png",
                           std::vector<std::uint8_t>(kept.begin(), kept.end()));
  // Without a bitmap the kit cannot write.
  ASSERT_TRUE(host.answer("qafClearimageBitMap", quoted(imageID)).ok());
  const Answer answer = host.answer("qafImageWriteToFile",
                                    R"([{"imageID": ")" + imageID + R"(", "filePath": "a/b"}])");
  EXPECT_EQ(answer.status, host::ResultStatus::Error);
  EXPECT_TRUE(answer.message.find("ErrorDesc"));
  const auto bytes = platform::readWholeFile(host.documents() + "/a/b.png");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kept);
  // The failed write must not leave its path on the image either, or the page would take the kept
  // file for the image's own.
  EXPECT_EQ(properties(imageID).message.find("filePath"), nullptr);
}

// One row: the type set on the image, the path the page asks for, the file expected under
// Documents and the type described after the write.
struct WriteChoice {
  const char* mimeType;
  const char* path;
  const char* written;  // nothing: refused
  const char* writtenType;
};

TEST_F(ImageStore, ChoosesTheFileTypeByMimeTypeAndExtension) {
  // An extension in the path is kept even against the type, as with "j.png" for a JPEG; without
  // one the type supplies it, so "t" becomes "t.tif". An unknown type with an extension ends as
  // JPEG, even for "u.tif", whereas "a/b" above, with neither, ended as PNG.
  const WriteChoice cases[] = {
      {"MIMETYPE_JPEG", "j", "j.jpg", "MIMETYPE_JPEG"},
      {"MIMETYPE_JPEG", "j.png", "j.png", "MIMETYPE_JPEG"},
      {"MIMETYPE_TIFF", "t", "t.tif", "MIMETYPE_TIFF"},
      {"MIMETYPE_UNKNOWN", "u.tif", "u.tif", "MIMETYPE_JPEG"},
  };
  for (const WriteChoice& choice : cases) {
    const std::string imageID = importPicture();
    ASSERT_TRUE(host.answer("qafSetImageProperties", R"([{"imageID": ")" + imageID +
                                                         R"(", "mimeType": ")" + choice.mimeType +
                                                         "\"}]")
                    .ok());
    ASSERT_TRUE(host.answer("qafImageWriteToFile", R"([{"imageID": ")" + imageID +
                                                       R"(", "filePath": ")" + choice.path + "\"}]")
                    .ok())
        << choice.path;
    // Shows that a picture can be decoded at that name, not which format its bytes have.
    EXPECT_TRUE(decodedFile(choice.written)) << choice.written;
    EXPECT_EQ(properties(imageID).at("mimeType"), host::Value(choice.writtenType));
  }
}

TEST_F(ImageStore, ExportsBlobsFromTheFileOrAsTiff) {
  const std::string written = importPicture();
  ASSERT_TRUE(
      host.answer("qafImageWriteToFile", R"([{"imageID": ")" + written + R"(", "filePath": "w"}])")
          .ok());
  const Answer blob = host.answer("qafGetImageAsBlob", quoted(written));
  ASSERT_TRUE(blob.ok());
  EXPECT_TRUE(blob.arrayBuffer);
  // An image with a file is exported as that file's bytes, unchanged, and not encoded anew.
  EXPECT_EQ(blob.message.asBytes()->vector(), platform::readWholeFile(host.documents() + "/w.png"));

  // This image has no file, so the export has to encode its bitmap, and does so as TIFF.
  const std::string bitmap = importPicture();
  const Answer tiff = host.answer("qafGetImageAsBlob", quoted(bitmap));
  ASSERT_TRUE(tiff.ok());
  const host::Bytes& bytes = *tiff.message.asBytes();
  // Guards the read of the first two bytes below. "II" is the mark of a little-endian TIFF.
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.data(), bytes.data() + 2), "II");
  const auto decoded = standin::decodeTiff(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 1000);
  const Answer after = properties(bitmap);
  // The export changes the stored image: its type was unknown before and is TIFF afterwards, while
  // the file buffer size stays 0.
  EXPECT_EQ(after.at("mimeType"), host::Value("MIMETYPE_TIFF"));
  EXPECT_EQ(after.at("imageFileBufferSize"), host::Value(0));
}

TEST_F(ImageStore, ExportsBase64JpegOrNothing) {
  const std::string imageID = importPicture();
  const Answer answer = host.answer("qafGetImageToBase64", quoted(imageID));
  const std::string& text = *answer.message.asString();
  // The text must be one unbroken line, without the line breaks that some base64 encoders insert.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto bytes = platform::base64Decode(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)[0], 0xff);
  const auto decoded = standin::decodeJpeg(bytes->data(), bytes->size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 1000);
  EXPECT_EQ(decoded->height(), 600);

  // With its bitmap cleared and no file written, the image has nothing to encode. That is answered
  // as a success with an empty string, not as an error.
  ASSERT_TRUE(host.answer("qafClearimageBitMap", quoted(imageID)).ok());
  const Answer empty = host.answer("qafGetImageToBase64", quoted(imageID));
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.message, host::Value(""));
}

TEST_F(ImageStore, ImportsFromFileUrlsUnderPrivateVar) {
  const platform::PlatformImage picture = testPicture(30, 20);
  fs::create_directories(host.privateVar() + "/m/Documents/variants");
  platform::writeWholeFile(host.privateVar() + "/m/Documents/variants/p.png",
                           standin::encodePngBytes(picture));
  const Answer answer =
      host.answer("qafGetImageFromFilePath", R"(["FILE:///var/m/Documents/variants/p.png"])");
  ASSERT_TRUE(answer.ok()) << toJson(answer.message);
  // The picture is 30 wide and 20 high; the swap of the sides applies to imports from files too.
  EXPECT_EQ(answer.at("height"), host::Value(30));

  // A URL without a path, a file outside the private var folder, a name with no file behind it and
  // a path that climbs out of Documents all get the same message.
  for (const char* bad : {"file://", "file:///tmp/p.png", "nothing.png", "../outside.png"}) {
    EXPECT_EQ(host.answer("qafGetImageFromFilePath", std::string("[\"") + bad + "\"]").message,
              host::Value(kUnableToGenerate))
        << bad;
  }
  // A plain name without a scheme is looked up in Documents.
  platform::writeWholeFile(host.documents() + "/r.png", standin::encodePngBytes(picture));
  EXPECT_TRUE(host.answer("qafGetImageFromFilePath", R"(["r.png"])").ok());
}

// On a device the temporary folder lies under the folder that "/private/var" names, and so does
// the plugin's private folder in it: a "file://" URL that leads there, to a file that a writer is
// filling, is refused, while one that leads beside it is read.
TEST(ImageStoreImports, AFileUrlIntoThePrivateFolderIsRefused) {
  // Declared before the host, so it is destroyed after it and the folders outlast the services.
  test_support::TempFolder container;
  const std::string var = container.path();
  auto kit = std::make_unique<standin::Environment>();
  // The roots are set before the host takes the kit, as the pointer is empty once it has been
  // moved.
  kit->platform().paths().setRoots(
      {var + "/Documents", var + "/App.app", var + "/App.app/resources", var, var + "/tmp"});
  fs::create_directories(var + "/Documents");
  fs::create_directories(var + "/tmp");
  TestHost host(std::move(kit));
  const std::string writers = host.services().writersFolder().path();
  ASSERT_TRUE(writers.starts_with(var + "/tmp/")) << writers;
  // Both files get the same bytes, so only their place can explain why one is refused and the
  // other read.
  const std::vector<std::uint8_t> png = standin::encodePngBytes(testPicture(30, 20));
  ASSERT_TRUE(platform::writeWholeFile(writers + "/w.png", png));
  ASSERT_TRUE(platform::writeWholeFile(var + "/tmp/beside.png", png));
  const std::string inside = "file:///var" + writers.substr(var.size()) + "/w.png";
  EXPECT_EQ(host.answer("qafGetImageFromFilePath", quoted(inside)).message,
            host::Value(kUnableToGenerate))
      << inside;
  EXPECT_TRUE(host.answer("qafGetImageFromFilePath", quoted("file:///var/tmp/beside.png")).ok());
  fs::remove(writers + "/w.png");
}

TEST_F(ImageStore, ImportsFromThePhotoLibraryOnItsThread) {
  host.platform().library().addAsset("assets-library://asset/1", testPicture(8, 6));
  const Answer found = host.answer("qafGetImageFromFilePath", R"(["assets-library://asset/1"])");
  EXPECT_TRUE(found.ok());
  EXPECT_EQ(found.origin, Origin::PhotoLibrary);
  // Asset 2 was never added. The origin shows that the upper-case scheme still went to the photo
  // library, and the failure is answered from there with the same message as a bad file URL.
  const Answer missing = host.answer("qafGetImageFromFilePath", R"(["ASSETS-LIBRARY://asset/2"])");
  EXPECT_EQ(missing.message, host::Value(kUnableToGenerate));
  EXPECT_EQ(missing.origin, Origin::PhotoLibrary);
}

TEST_F(ImageStore, RemovesImagesWithTheirFiles) {
  // An empty store and an empty list of IDs get the same message, a string in place of the list is
  // refused, and a list with an unknown ID succeeds.
  EXPECT_EQ(host.answer("qafRemoveAllImages").message, host::Value("No object found"));
  EXPECT_EQ(host.answer("qafRemoveImages", "[[]]").message, host::Value("No object found"));
  EXPECT_EQ(host.answer("qafRemoveImages", "[\"id\"]").message, host::Value(kParametersIncorrect));
  EXPECT_TRUE(host.answer("qafRemoveImages", R"([["not stored"]])").ok());

  const std::string imageID = importPicture();
  ASSERT_TRUE(host.answer("qafImageWriteToFile",
                          R"([{"imageID": ")" + imageID + R"(", "filePath": "a/b"}])")
                  .ok());
  // A second image, so that the total of 1 below shows that only the named one was removed.
  importPicture();
  ASSERT_TRUE(host.answer("qafRemoveImages", "[[\"" + imageID + "\"]]").ok());
  // Removing the image also deletes the file it was written to.
  EXPECT_FALSE(platform::fileExists(host.documents() + "/a/b.png"));
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
  EXPECT_TRUE(host.answer("qafRemoveAllImages").ok());
  EXPECT_EQ(host.answer("qafGetImageIds").message, host::Value(host::Array{}));
}

TEST_F(ImageStore, SetsPropertiesInOrderAndStopsAtABadPath) {
  const std::string imageID = importPicture();
  // The bad path comes last on purpose: the call as a whole is refused, yet the properties before
  // it have been applied and stay.
  const Answer answer = host.answer(
      "qafSetImageProperties", R"([{"imageID": ")" + imageID +
                                   R"(", "mimeType": "mimetype_jpg", "tag": "t", "dpi": "300.9",
                                   "jpegQuality": 55, "createDateTime": null, "filePath": "../x"}])");
  EXPECT_EQ(answer.message, host::Value(kParametersIncorrect));
  const Answer described = properties(imageID);
  // The name is accepted in lower case and in its short form, and is described by the full one.
  EXPECT_EQ(described.at("mimeType"), host::Value("MIMETYPE_JPEG"));
  EXPECT_EQ(described.at("tag"), host::Value("t"));
  // The text "300.9" is taken as a number and its fraction dropped; rounding would have given 301.
  EXPECT_EQ(described.at("dpi"), host::Value(300.0));
  EXPECT_EQ(described.at("jpegQuality"), host::Value(55));
  EXPECT_EQ(described.message.find("createDateTime"), nullptr);
  // An object without an ID fails as an invalid ID, while an argument that is no object at all
  // fails as incorrect parameters.
  EXPECT_EQ(host.answer("qafSetImageProperties", R"([{"tag": "t"}])").message,
            host::Value("The image id you have sent is not valid."));
  EXPECT_EQ(host.answer("qafSetImageProperties", R"(["id"])").message,
            host::Value(kParametersIncorrect));
}

TEST_F(ImageStore, ReplacesAnEntryOfTheSameIdAndDescribesUnknownIds) {
  bridge::tvxImageArray& store = host.services().imageArray();
  std::shared_ptr<kit::tvxQAFImage> image = host.kit().newImageWithImage(testPicture(4, 4));
  store.addImageToDictionary(image);
  // The same image has the same ID, so the second call replaces the entry and the size stays 1.
  store.addImageToDictionary(image);
  EXPECT_EQ(store.getSizeOfImageDictionary(), 1u);
  // Asked directly, the store describes an unknown ID with default values, whereas the properties
  // action refuses one.
  const host::Value none = store.getImagePropertiesWithID("none");
  EXPECT_EQ(*none.find("ID"), host::Value("none"));
  EXPECT_EQ(*none.find("width"), host::Value(0));
  EXPECT_EQ(*none.find("mimeType"), host::Value("MIMETYPE_UNKNOWN"));
  EXPECT_EQ(none.find("filePath"), nullptr);
  // A stored path elsewhere is answered whole.
  EXPECT_EQ(store.relativeImagePathFromAbsolute("/elsewhere/p.png"), "/elsewhere/p.png");
}

}  // namespace
}  // namespace webshell::testing
