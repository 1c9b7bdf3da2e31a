// Paths that run through a file which one of its writers has set aside: every writer answers
// them as it does while the file lies in place, and none makes a folder at the file's name, so
// that the file comes back when its writer fails. The file is held through the writers' own
// queue, so that nothing waits on a time.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "test_host.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

std::string argumentsOf(host::Dictionary dictionary) {
  return toJson(host::Value(host::Array{host::Value(std::move(dictionary))}));
}

// A write of a stored picture, an export and a store change below n.png are refused; a processing
// start whose output lies below it is accepted, and its run fails as the kit cannot write there.
// So with n.png in place, and so while a writer holds it aside; and the writer's failure then
// puts n.png back, since nothing took its name.
TEST(SetAsidePaths, APathThroughASetAsideFileIsAnsweredAsThroughTheFileInPlace) {
  for (const bool setAside : {false, true}) {
    SCOPED_TRACE(setAside ? "n.png set aside by its writer" : "n.png in place");
    TestHost host;
    ASSERT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    host.kit().processor().setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
    ASSERT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["n.png/p.png"])").ok());
    const std::string file = host.documents() + "/n.png";
    writeFile(file, "old");
    std::optional<platform::PathHold> writer;
    if (setAside) {
      platform::whenPathFree(file,
                             [&](platform::PathHold hold) { writer.emplace(std::move(hold)); }, {});
      ASSERT_TRUE(writer && writer->held());
      writer->setAside();
      ASSERT_FALSE(fs::exists(fs::symlink_status(file)));
    }

    const std::string picture = host.storePicture(testPicture(6, 4));
    const Answer written = host.answer(
        "qafImageWriteToFile",
        argumentsOf({{"imageID", host::Value(picture)}, {"filePath", host::Value("n.png/z.png")}}));
    EXPECT_EQ(written.message, host::Value(kParametersIncorrect));
    const Answer exported = host.answer(
        "qamAppStatsExport",
        argumentsOf({{"format", host::Value("CSV")}, {"filePath", host::Value("n.png/y.csv")}}));
    EXPECT_EQ(exported.message, host::Value(kParametersIncorrect));
    const Answer changed = host.answer("qamAppStatsSetOptions",
                                       argumentsOf({{"filePath", host::Value("n.png/s.csv")}}));
    EXPECT_EQ(changed.message, host::Value(kParametersIncorrect));
    EXPECT_EQ(host.answer("qamAppStatsGetOptions").message.find("filePath"), nullptr);

    const Answer started = host.answer("qagProcessImage", "[\"" + picture + "\"]");
    EXPECT_TRUE(started.ok());
    const std::vector<Answer> events = host.answersFor("L");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].ok());

    EXPECT_FALSE(fs::is_directory(fs::symlink_status(file)));
    writer.reset();  // the writer fails
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(namesIn(host.documents()), std::set<std::string>{"n.png"});
  }
}

}  // namespace
}  // namespace webshell::testing
