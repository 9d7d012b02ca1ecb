/*
 * Checks the temporary folder a process gets for itself and the sweep that clears folders left
 * behind by ended processes. The first test inspects this process's real folder; the second fills
 * a scratch root with one stale folder and several near misses, sweeps it once and looks at what
 * remains.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "package/PackageTestUtil.h"

namespace show::test {
namespace {

TEST(TempFolder, IsPrivateStableAndNamedAfterTheProcess) {
  auto a = getTempFolder();
  auto b = getTempFolder();
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a.value(), b.value());
  struct stat st;
  // lstat does not follow links, so a symlink to a directory would fail the S_ISDIR check below.
  ASSERT_EQ(lstat(a->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  const std::string name = a->filename().string();
  EXPECT_EQ(name.rfind("showplayer-" + std::to_string(getpid()) + "-", 0), 0u) << name;
}

// Waiting reaps the child; until then it would stay a zombie whose number still counts as
// existing.
pid_t deadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(TempFolder, StaleFoldersOfDeadProcessesAreRemovedAndNothingElse) {
  const fs::path root = scratchDir();
  const std::string dead = std::to_string(deadPid());
  // The parent is a running process other than this one, so its folder must survive.
  const std::string alive = std::to_string(getppid());
  fs::create_directories(root / ("showplayer-" + dead + "-abc") / "sub");
  writeAll(root / ("showplayer-" + dead + "-abc") / "sub" / "SSIMG.jpg", "x");
  fs::create_directory(root / ("showplayer-" + alive + "-def"));
  fs::create_directory(root / "unrelated");
  fs::create_directory(root / ("showplayer-" + dead));  // not our naming: no random part
  // A link named like a stale folder, pointing at something to keep.
  fs::create_directory(root / "keep");
  writeAll(root / "keep" / "file", "keep me");
  fs::create_directory_symlink(root / "keep", root / ("showplayer-" + dead + "-lnk"));

  removeStaleTempFolders(root);

  EXPECT_FALSE(fs::exists(root / ("showplayer-" + dead + "-abc")));
  EXPECT_TRUE(fs::exists(root / ("showplayer-" + alive + "-def")));
  EXPECT_TRUE(fs::exists(root / "unrelated"));
  EXPECT_TRUE(fs::exists(root / ("showplayer-" + dead)));
  EXPECT_TRUE(fs::is_symlink(root / ("showplayer-" + dead + "-lnk")));
  // Shows that the sweep did not delete through the link.
  EXPECT_EQ(readAll(root / "keep" / "file"), "keep me");
}

}  // namespace
}  // namespace show::test
