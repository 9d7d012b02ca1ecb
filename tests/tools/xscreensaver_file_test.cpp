// ~/.xscreensaver edited as xscreensaver 6 reads it: one entry more in programs:, the
// selection for --select, and the removal that gives back the file byte for byte.
#include <gtest/gtest.h>

#include "tools/showkit/XScreenSaverFile.h"

namespace showtool {
namespace {

constexpr char kCommand[] = "/home/u/.local/share/Pavonetrix/shows/summer/showplayer -root";

// Files as users and xscreensaver leave them: comments, odd spacing, no final line end.
const char* const kFiles[] = {
    "# mine\ntimeout:\t0:10:00\nmode:\t\trandom\nselected:\t1\n# hacks\nprograms:\t\t\\\n"
    "\t\tmaze -root\t\\n\\\n  - GL: \tsuperquadrics -root \\n\\\n\t\tqix -root\t\\n\n\n# end\n",
    "programs:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root",
    "programs:\n",
    "lock:\tFalse\n",
    "mode: one\nselected: 0\nprograms: maze -root \\n\n",
};

TEST(XScreenSaverFile, AddingAndRemovingGivesBackEveryByte) {
  for (const char* file : kFiles) {
    for (bool select : {false, true}) {
      const int before = programCount(file);
      auto added = addProgram(file, true, "", "Summer", kCommand, select);
      ASSERT_TRUE(added.ok()) << file;
      EXPECT_EQ(programCount(added->text), before + 1) << added->text;
      EXPECT_EQ(added->edit.index, before) << added->text;
      EXPECT_NE(added->text.find("\"Summer\"  " + std::string(kCommand)), std::string::npos);
      if (select) {
        EXPECT_NE(added->text.find("mode:"), std::string::npos);
        EXPECT_NE(added->text.find(std::to_string(before)), std::string::npos) << added->text;
      }
      const RemovedFile removed = removeProgram(added->text, added->edit);
      EXPECT_TRUE(removed.found);
      EXPECT_FALSE(removed.remove);
      EXPECT_EQ(removed.text, file) << "select " << select << "\n" << added->text;
      EXPECT_FALSE(addProgram(added->text, true, "", "Summer", kCommand, false).ok()) << "listed once only";
    }
  }
}

TEST(XScreenSaverFile, TheFirstFileStartsFromTheSystemListAndGoesWithTheShow) {
  const std::string appDefaults =
      "*timeout: 0:10:00\n*programs:\t\t\\\n\t\t\tmaze --root\t\\n\\\n- GL:\t\t\tsuperquadrics --root \\n\\\n"
      "\t\t\tqix --root\t\\n\n*lock: False\n";
  const std::string block = defaultProgramsBlock(appDefaults);
  EXPECT_EQ(programCount(block), 3);
  EXPECT_EQ(block.rfind("programs:", 0), 0u);
  auto added = addProgram("", false, block, "Summer", kCommand, true);
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(programCount(added->text), 4);
  EXPECT_NE(added->text.find("selected:\t\t3"), std::string::npos) << added->text;
  const RemovedFile removed = removeProgram(added->text, added->edit);
  EXPECT_TRUE(removed.remove) << removed.text;
}

// A choice the user made after the install is theirs: the removal keeps it.
TEST(XScreenSaverFile, ALaterChoiceOfScreensaverIsKept) {
  auto added = addProgram(kFiles[0], true, "", "Summer", kCommand, true);
  ASSERT_TRUE(added.ok());
  std::string text = added->text;
  text.replace(text.find("selected:\t3"), 11, "selected:\t0");
  const RemovedFile removed = removeProgram(text, ProgramEdit::fromJson(added->edit.toJson()));
  EXPECT_NE(removed.text.find("mode:\t\tone\nselected:\t0"), std::string::npos) << removed.text;
  EXPECT_EQ(removed.text.find("Summer"), std::string::npos);
}

}  // namespace
}  // namespace showtool
