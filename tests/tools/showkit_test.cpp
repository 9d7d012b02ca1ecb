// The pieces of the folder-to-show path that need no files: name order, Latin-1, fitting,
// the refusal past 2 GiB, the progress line, leaving out bad masks and the advice that
// follows an unreadable picture.
#include <gtest/gtest.h>

#include "package/PackageTestUtil.h"
#include "platform/PictureWriter.h"
#include "tools/showkit/DesktopEntry.h"
#include "tools/showkit/FolderShow.h"
#include "tools/showkit/Manifest.h"
#include "tools/showkit/PackCheck.h"
#include "tools/showkit/PanZoomDefault.h"
#include "tools/showkit/Progress.h"

namespace show::test {
namespace {

using namespace showtool;

// PanZoom 1 goes in only where the user has not chosen; a store that cannot be reached is
// said, never taken for "nothing chosen".
// An Exec argument reaches the player as one argument: quoted where the desktop entry
// rules reserve a character, with the file's own backslash escape on top; "%" is not a
// field code.
TEST(Showkit, DesktopExecArgumentsAreQuoted) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/libexec/xscreensaver/showplayer", "/usr/libexec/xscreensaver/showplayer"},
      {"/home/a b/s.show", "\"/home/a b/s.show\""},
      {"it's", "\"it's\""},
      {R"(a"b)", R"("a\\"b")"},
      {"$HOME`x`", R"("\\$HOME\\`x\\`")"},
      {R"(back\slash)", R"("back\\\\slash")"},  // a literal backslash is four in the file
      {"100%", "100%%"},
  };
  for (const auto& [arg, expected] : cases) {
    auto q = desktopExecArgument(arg);
    ASSERT_TRUE(q.ok()) << arg;
    EXPECT_EQ(q.value(), expected) << arg;
  }
  EXPECT_FALSE(desktopExecArgument("two\nlines").ok());
  EXPECT_FALSE(desktopExecArgument("").ok());
  EXPECT_FALSE(desktopEntryText({"a\nName=x", "", {"/bin/true"}, "/bin/true"}).ok());
}

TEST(Showkit, PanZoomDefaultNeverOverwritesAChoice) {
  struct Memory final : SettingsStore {
    std::optional<SettingsValues> saved;
    bool broken = false;
    Result<std::optional<SettingsValues>> read(const std::string&) override {
      if (broken) return fail("unreachable");
      return saved;
    }
    Status write(const std::string&, const SettingsValues& v) override {
      if (!saved) saved.emplace();
      for (const auto& [k, value] : v) (*saved)[k] = value;
      return success();
    }
  } store;
  EXPECT_EQ(storePanZoomDefault(store, "T").value(), PanZoomDefault::NewOptions);
  EXPECT_TRUE(onlyPanZoomDefault(store, "T"));
  EXPECT_EQ(storePanZoomDefault(store, "T").value(), PanZoomDefault::AlreadyChosen);
  store.saved = SettingsValues{{"Seconds", SettingsValue::intValue(4)}};
  EXPECT_EQ(storePanZoomDefault(store, "T").value(), PanZoomDefault::Added);
  EXPECT_FALSE(onlyPanZoomDefault(store, "T"));
  store.saved = SettingsValues{{"PanZoom", SettingsValue::intValue(0)}};
  EXPECT_EQ(storePanZoomDefault(store, "T").value(), PanZoomDefault::AlreadyChosen);
  EXPECT_EQ(store.saved->at("PanZoom"), SettingsValue::intValue(0));
  EXPECT_FALSE(onlyPanZoomDefault(store, "T"));
  store.broken = true;
  EXPECT_FALSE(storePanZoomDefault(store, "T").ok());
  EXPECT_FALSE(onlyPanZoomDefault(store, "T"));
}

TEST(Showkit, NamesSortAsAFileManagerListsThem) {
  std::vector<std::string> names = {"img10.jpg", "IMG2.jpg", "img1.jpg", "a/z.jpg",
                                    "img02.jpg", "b.jpg",    "img.jpg"};
  std::sort(names.begin(), names.end(), namesInOrder);
  EXPECT_EQ(names, (std::vector<std::string>{"a/z.jpg", "b.jpg", "img.jpg", "img1.jpg", "IMG2.jpg",
                                             "img02.jpg", "img10.jpg"}));
}

TEST(Showkit, Latin1KeepsWhatItCanAndSaysWhenNot) {
  struct {
    const char* in;
    const char* out;
    bool lossy;
  } cases[] = {{"Café", "Caf\xe9", false},
               {"夏 2024", "? 2024", true},
               {"a\xff"
                "b",
                "a?b", true},
               {"", "", false}};
  for (const auto& c : cases) {
    bool lossy = true;
    EXPECT_EQ(toLatin1Lossy(c.in, lossy), c.out) << c.in;
    EXPECT_EQ(lossy, c.lossy) << c.in;
  }
}

TEST(Showkit, FittedSizeKeepsTheShapeAndNeverEnlarges) {
  struct {
    int w, h;
    PictureSize box;
    int ew, eh;
  } cases[] = {{4000, 3000, {1920, 1080}, 1440, 1080},
               {3000, 4000, {1920, 1080}, 810, 1080},
               {800, 600, {1920, 1080}, 800, 600},
               {5000, 10, {100, 100}, 100, 1}};
  for (const auto& c : cases) {
    const PictureSize s = fittedSize(c.w, c.h, c.box);
    EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
  }
}

TEST(Showkit, MessagesSayTheFiguresAndTheWayOut) {
  EXPECT_EQ(readableBytes(512), "512 bytes");
  EXPECT_EQ(readableBytes(int64_t{3} << 29), "1.5 GiB");
  const std::string m = tooLargeMessage(int64_t{3} << 30, PackageWriter::kMaxShowFileSize, false);
  EXPECT_NE(m.find("3.0 GiB (3221225472 bytes)"), std::string::npos) << m;
  EXPECT_NE(m.find("--fit WxH"), std::string::npos) << m;
  EXPECT_EQ(ProgressLine::format("writing", 5, 20, 1 << 20, 4 << 20, 30),
            "writing 5/20 files, 1.0 MiB of 4.0 MiB, 1:30 left");
  EXPECT_EQ(ProgressLine::format("checking", 1, 20, 0, 0, 0.5), "checking 1/20 files");
}

// Escape sequences go only where they are taken; elsewhere spaces clear the longer line
// before, and nothing at all goes to a file.
TEST(Showkit, ProgressLineUsesEscapesOnlyOnATerminal) {
  auto drawn = [](ProgressStyle style) {
    std::FILE* f = std::tmpfile();
    {
      ProgressLine line(f, style);
      line.update("checking", 10, 100);
      line.update("writing", 9, 9);
    }
    std::string text(4096, '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
  };
  EXPECT_EQ(drawn(ProgressStyle::None), "");
  EXPECT_EQ(drawn(ProgressStyle::Terminal), "\r\033[Kchecking 10/100 files\r\033[Kwriting 9/9 files\r\033[K");
  EXPECT_EQ(drawn(ProgressStyle::CarriageReturn),
            "\rchecking 10/100 files\rwriting 9/9 files    \r" + std::string(17, ' ') + "\r");
}

// A left-out mask moves the later masks down: the items keep pointing at the same ones.
TEST(Showkit, LeavingOutAMaskRenumbersTheItems) {
  const fs::path dir = scratchDir();
  ASSERT_TRUE(writePicture(Bitmap32(8, 8, 0xFFFFFFFFu), (dir / "ok.png").string()));
  ASSERT_TRUE(writePicture(Bitmap32(8, 8, 0xFF000000u), (dir / "pic.png").string()));
  writeAll(dir / "bad.png", "no picture");
  PackageWriter w;
  w.Masks.resize(2);
  w.Masks[0].source = dir / "bad.png";
  w.Masks[1].source = dir / "ok.png";
  for (int mask : {-1, 0, 1}) {
    PackageWriter::Item item;
    item.Record.Ext = ".png";
    item.Record.MaskIndex = mask;
    item.source = dir / "pic.png";
    w.Items.push_back(item);
  }
  PackageWriter strict = w;
  auto refused = checkParts(strict, {});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("bad.png"), std::string::npos) << refused.error();

  auto checked = checkParts(w, {.skipBad = true});
  ASSERT_TRUE(checked.ok()) << checked.error();
  ASSERT_EQ(w.Masks.size(), 1u);
  EXPECT_EQ(w.Masks[0].source, dir / "ok.png");
  EXPECT_EQ(w.Items[0].Record.MaskIndex, -1);
  EXPECT_EQ(w.Items[1].Record.MaskIndex, -1);
  EXPECT_EQ(w.Items[2].Record.MaskIndex, 0);
  ASSERT_EQ(checked->warnings.size(), 1u);
}

// The system's advice (on Windows: the codec to install) follows the refusal of a picture
// it cannot read, and is asked of that file only.
TEST(Showkit, AdviceFollowsTheRefusalOfAnUnreadablePicture) {
  const fs::path dir = scratchDir();
  ASSERT_TRUE(writePicture(Bitmap32(8, 8, 0xFFFFFFFFu), (dir / "a.png").string()));
  writeAll(dir / "b.heic", "no picture");
  PackageWriter w;
  for (const char* name : {"a.png", "b.heic"}) {
    PackageWriter::Item item;
    item.Record.Ext = fs::path(name).extension().string();
    item.source = dir / name;
    w.Items.push_back(item);
  }
  std::vector<fs::path> asked;
  CheckOptions options;
  options.advice = [&](const fs::path& file) {
    asked.push_back(file);
    return std::string("install the codec");
  };
  auto refused = checkParts(w, options);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("b.heic"), std::string::npos) << refused.error();
  EXPECT_NE(refused.error().find(". install the codec"), std::string::npos) << refused.error();
  EXPECT_EQ(asked, std::vector<fs::path>{dir / "b.heic"});
}

}  // namespace
}  // namespace show::test
