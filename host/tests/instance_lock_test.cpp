#include "paths/instance_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace qm {
namespace {
namespace fs = std::filesystem;

TEST(InstanceLock, OneHolderAtATimeAndFreeOnceItEnds) {
  const test::TempHome home;
  const auto file = home.path() / ".config/com.quillmere.app/quillmere.lock";
  {
    const InstanceLock first(file);  // makes the folder too
    EXPECT_EQ(first.state(), InstanceLock::State::Held);
    const InstanceLock second(file);
    EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere);
  }
  EXPECT_EQ(InstanceLock(file).state(), InstanceLock::State::Held);
}

// A restart replaces the process image; the new image must find the library free.
TEST(InstanceLock, ARestartedProcessFindsTheLibraryFree) {
  const test::TempHome home;
  const auto file = home.path() / "quillmere.lock";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const InstanceLock lock(file);
    if (lock.state() != InstanceLock::State::Held) ::_exit(2);
    ::execl("/usr/bin/flock", "flock", "--nonblock", file.c_str(), "true", nullptr);
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(InstanceLock, ALockFileThatCannotBeMadeIsReported) {
  const test::TempHome home;
  test::write_text(home.path() / "config", "a file where the folder should be");
  const InstanceLock lock(home.path() / "config/quillmere.lock");
  EXPECT_EQ(lock.state(), InstanceLock::State::Unavailable);
  EXPECT_NE(lock.problem().find("quillmere.lock"), std::string::npos) << lock.problem();
}

TEST(InstanceLock, EachLibraryHasItsOwnName) {
  const test::TempHome home;
  fs::create_directories(home.path() / "one");
  fs::create_symlink(home.path() / "one", home.path() / "same");
  const auto one = library_instance_id("com.quillmere.app", home.path() / "one");
  EXPECT_EQ(one.rfind("com.quillmere.app.", 0), 0U) << one;
  EXPECT_EQ(library_instance_id("com.quillmere.app", home.path() / "same"), one);
  EXPECT_NE(library_instance_id("com.quillmere.app", home.path() / "two"), one);
}

}  // namespace
}  // namespace qm
