// Several copies of a show (one per monitor) agree that exactly one plays the melodies.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/TempFolder.h"
#include "platform/posix/SoundLock.h"

namespace show {
namespace {

TEST(SoundLock, OneCopyPlaysUntilItEnds) {
  const auto file = getTempFolder().value() / "locks" / "sound.lock";
  auto first = std::make_unique<SoundLock>(file);
  SoundLock second(file);
  EXPECT_TRUE(first->plays());
  EXPECT_FALSE(second.plays());

  // Another process (a copy on the next monitor) is silent while the first plays ...
  const pid_t child = ::fork();
  if (child == 0) _exit(SoundLock(file).plays() ? 1 : 0);
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a second process played too";

  // ... and the next show started after it ended plays.
  first.reset();
  EXPECT_TRUE(SoundLock(file).plays());
}

TEST(SoundLock, AShowThatCannotAgreePlays) {
  EXPECT_TRUE(SoundLock("/proc/no/such/folder/sound.lock").plays());
}

}  // namespace
}  // namespace show
