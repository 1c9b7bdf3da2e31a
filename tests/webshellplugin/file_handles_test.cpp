// The platform's file pieces where they meet the process around them: descriptors that other
// code reuses, and links read against their own folder rather than the working one.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "webshellplugin/platform/files.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Once reset, a descriptor forgets its number: the file that takes the number next, the
// process's own or another thread's, stays open through a second reset.
TEST(Descriptors, ASecondResetLeavesTheNumberToItsNextFile) {
  const test_support::TempFolder folder;
  const std::string path = folder.write("f", "f");
  platform::Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(descriptor.valid());
  const int number = descriptor.get();
  const int next = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(next, 0);
  descriptor.reset();
  EXPECT_FALSE(descriptor.valid());

  ASSERT_EQ(::dup3(next, number, O_CLOEXEC), number);
  ::close(next);
  descriptor.reset();
  EXPECT_NE(::fcntl(number, F_GETFD), -1);
  ::close(number);
}

// A relative link is read against the folder it lies in, whatever the working folder is.
TEST(LinkedPaths, ARelativeLinkInDocumentsLeadsBelowItsOwnFolder) {
  const test_support::TempFolder app;
  const std::string documents = app.file("Documents");
  fs::create_directories(documents + "/sub");
  app.write("Documents/sub/x.png", "x");
  fs::create_symlink("sub/x.png", documents + "/last.png");
  ASSERT_NE(fs::current_path(), fs::path(documents));
  EXPECT_EQ(platform::pathBelow(documents, "last.png"), documents + "/sub/x.png");
  EXPECT_EQ(platform::resolvedInside(documents + "/last.png", documents), documents + "/sub/x.png");
}

}  // namespace
}  // namespace webshell::testing
