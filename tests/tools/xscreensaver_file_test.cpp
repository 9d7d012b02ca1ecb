// ~/.xscreensaver edited as xscreensaver 6 reads it: one entry more in programs:, the
// selection for --select, and the removal that gives back the file byte for byte, also
// after xscreensaver's settings dialog rewrote the file and in any order of installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
    // As xscreensaver-settings 6.06 writes it (its list cut short): the list ends in a blank line.
    "# XScreenSaver Preferences File\ntimeout:\t0:10:00\n\nmode:\t\trandom\nselected:\t1\n\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n\t\t\t\tqix --root\t\t\t\t    \\n\\\n\n\n"
    "pointerHysteresis:  10\n",
};

TEST(XScreenSaverFile, AddingAndRemovingGivesBackEveryByte) {
  for (const char* file : kFiles) {
    for (bool select : {false, true}) {
      const int before = programCount(file);
      auto added = addProgram(file, true, "", "Summer", kCommand, select);
      ASSERT_TRUE(added.ok()) << file;
      EXPECT_EQ(programCount(added->text), before + 1) << added->text;
      EXPECT_EQ(added->index, before) << added->text;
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

// The user's file before the install, and as xscreensaver-settings 6.06 saved it after
// (its list cut short): each entry over three lines, "-root" written "--root", the other
// hacks of the system list merged in after the show, comments gone.
constexpr char kBeforeTheDialog[] =
    "# mine\nmode:\t\trandom\nselected:\t1\nprograms:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\n";
const std::string kSavedByTheDialog =
    std::string() +
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for u on Fri Dec 18 02:05:28 2026.\n"
    "# https://www.jwz.org/xscreensaver/\n\ntimeout:\t0:11:00\n\nmode:\t\tone\nselected:\t2\n\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\\\n" +
    "\t\t      \"Summer\"\t\t\t\t\t\t      \\\n"
    "\t\t\t\t  /home/u/.local/share/Pavonetrix/shows/summer/showplayer   \\\n"
    "\t\t\t\t  --root\t\t\t\t    \\n\\\n" +
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n\n\npointerHysteresis:  10\n";

TEST(XScreenSaverFile, TheShowIsFoundInTheFileTheSettingsDialogWrote) {
  auto added = addProgram(kBeforeTheDialog, true, "", "Summer", kCommand, true);
  ASSERT_TRUE(added.ok());
  const auto entries = programEntries(kSavedByTheDialog);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].label, "Summer");
  EXPECT_EQ(entries[2].command, "/home/u/.local/share/Pavonetrix/shows/summer/showplayer --root");
  EXPECT_EQ(entries[3].program, "superquadrics");
  EXPECT_FALSE(addProgram(kSavedByTheDialog, true, "", "Summer", kCommand, false).ok()) << "listed once only";

  // Its three lines go, and the user's choice (qix, now written --root) comes back.
  const RemovedFile removed = removeProgram(kSavedByTheDialog, added->edit);
  EXPECT_TRUE(removed.found);
  std::string expected = kSavedByTheDialog;
  const size_t from = expected.find("\t\t      \"Summer\"");
  expected.erase(from, expected.find("- GL:") - from);
  expected.replace(expected.find("mode:\t\tone\nselected:\t2"), 22, "mode:\t\trandom\nselected:\t1");
  EXPECT_EQ(removed.text, expected);

  // Installed again into the dialog's file: before the blank line that ends the list, and
  // taken out again to the byte.
  auto again = addProgram(removed.text, true, "", "Summer", kCommand, true);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->index, 4);
  EXPECT_NE(again->text.find("    \\n\\\n\t\t\"Summer\"  " + std::string(kCommand) + " \\n\\\n\n\npointer"),
            std::string::npos)
      << again->text;
  EXPECT_EQ(removeProgram(again->text, again->edit).text, removed.text);
}

// The resource `name`'s value in `text`, "" when absent.
std::string valueOf(const std::string& text, const std::string& name) {
  const std::string lines = "\n" + text;
  const size_t at = lines.find("\n" + name);
  if (at == std::string::npos) return "";
  const size_t v = lines.find_first_not_of(" \t", at + 1 + name.size());
  return lines.substr(v, lines.find('\n', v) - v);
}

// What xscreensaver runs: the mode, and in mode one the selected entry's command.
std::string choiceOf(const std::string& text) {
  const std::string mode = valueOf(text, "mode:");
  const auto entries = programEntries(text);
  const size_t sel = static_cast<size_t>(std::atoi(valueOf(text, "selected:").c_str()));
  if (mode != "one") return mode;
  return sel < entries.size() ? "one " + entries[sel].command : "one <past the list>";
}

// Every order of installing and removing three shows, each with or without --select, on
// every kind of file: the latest show chosen runs while it is installed, and when it goes
// the user's own choice is back; once all are gone the file is the user's own to the byte.
TEST(XScreenSaverFile, AnyOrderOfInstallsEndsWithTheUsersOwnFile) {
  const std::string commands[] = {"/s/a/showplayer -root", "/s/b/showplayer -root", "/s/c/showplayer -root"};
  const std::string defaults = "programs:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\n";
  std::vector<std::string> bases(std::begin(kFiles), std::end(kFiles));
  bases.emplace_back();  // no file yet
  for (size_t b = 0; b < bases.size(); ++b) {
    const std::string& base = bases[b];
    const bool baseExists = b + 1 < bases.size();
    for (int selectMask = 0; selectMask < 8; ++selectMask) {
      std::vector<int> ops = {0, 1, 2, 3, 4, 5};  // install 0..2, uninstall 3..5
      do {
        bool valid = true;
        for (int i = 0; i < 3; ++i)
          valid = valid && std::find(ops.begin(), ops.end(), i) < std::find(ops.begin(), ops.end(), i + 3);
        if (!valid) continue;
        std::string text = base, trace;
        bool exists = baseExists;
        std::map<int, ProgramEdit> installed;
        int chosen = -1;  // the show in use, or the user's own choice
        for (int op : ops) {
          const int show = op % 3;
          if (op < 3) {
            const bool select = (selectMask >> show & 1) != 0;
            trace += " install " + std::to_string(show) + (select ? " --select" : "");
            std::vector<ProgramEdit> others;
            for (const auto& [i, e] : installed) others.push_back(e);
            auto added = addProgram(text, exists, defaults, "S", commands[show], select, others);
            ASSERT_TRUE(added.ok()) << trace;
            text = added->text;
            exists = true;
            installed[show] = ProgramEdit::fromJson(added->edit.toJson());  // as kept on disk
            if (select) chosen = show;
          } else {
            trace += " uninstall " + std::to_string(show);
            const RemovedFile removed = removeProgram(text, installed[show]);
            ASSERT_TRUE(removed.found) << trace;
            text = removed.remove ? "" : removed.text;
            exists = !removed.remove;
            installed.erase(show);
            if (chosen == show) chosen = -1;
          }
          const std::string want = chosen < 0 ? choiceOf(baseExists ? base : defaults)
                                              : "one " + commands[static_cast<size_t>(chosen)];
          if (exists) {
            ASSERT_EQ(choiceOf(text), want) << "file " << b << ":" << trace << "\n" << text;
          }
        }
        ASSERT_EQ(exists, baseExists) << trace;
        ASSERT_EQ(text, base) << "file " << b << ":" << trace;
      } while (std::next_permutation(ops.begin(), ops.end()));
    }
  }
}

}  // namespace
}  // namespace showtool
