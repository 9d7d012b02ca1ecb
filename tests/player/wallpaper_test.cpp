/*
 * Checks how a picture from a show becomes the desktop wallpaper: which mode is chosen, what file
 * is written and what stays behind after success or failure. The fixture packs a JPEG and a BMP
 * into a package on disk, reads it back and hands it to the command with a fake machine that logs
 * calls and a headless screen. A test changes the settings or the package first, runs the command
 * with an item index, then looks at the log, the wallpaper file and the tmp folder.
 */
#include "player/Wallpaper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "graphics/BmpWriter.h"
#include "support/FakeHost.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"

namespace show {
namespace {

// Binary mode keeps picture bytes unchanged for exact comparison; a file that cannot be opened
// gives an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The 7 and 8 passed in come out in the mode 3 row alone; the other modes tried here give zeros in
// the last two places.
TEST(Wallpaper, ModeTable) {
  EXPECT_EQ(wallpaperValuesFor(0, 7, 8), (WallpaperValues{"1", "0", "0", "0"}));
  EXPECT_EQ(wallpaperValuesFor(1, 7, 8), (WallpaperValues{"0", "0", "0", "0"}));
  EXPECT_EQ(wallpaperValuesFor(2, 7, 8), (WallpaperValues{"0", "2", "0", "0"}));
  EXPECT_EQ(wallpaperValuesFor(3, 7, 8), (WallpaperValues{"0", "0", "7", "8"}));
  EXPECT_EQ(wallpaperValuesFor(6, 7, 8), (WallpaperValues{"0", "6", "0", "0"}));
  // Only a Stretch of 1 leads to mode 2; 0, 2 and 3 all give mode 1.
  for (int stretch : {0, 1, 2, 3}) {
    PlayerSettings s;
    s.Stretch = stretch;
    EXPECT_EQ(wallpaperModeFor(s), stretch == 1 ? 2 : 1);
  }
}

class WallpaperCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureQtGui();
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("wallpaper_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "tmp");
    Bitmap32 picture(40, 30, rgb(200, 30, 30));
    picture.fillRect(Rect(0, 0, 20, 15), rgb(20, 200, 20));
    ASSERT_TRUE(writePicture(picture, (dir / "a.jpg").string()).ok());
    bmpBytes =
        std::string(reinterpret_cast<const char*>(encodeBmp24(picture).data()), encodeBmp24(picture).size());
    PackageWriter w;
    w.Texts[0] = "Wallpaper test";
    PackageWriter::Item jpg, bmp;
    jpg.Record.Ext = ".JPG";
    jpg.Data = slurp(dir / "a.jpg");
    bmp.Record.Ext = ".BMP";
    bmp.Data = bmpBytes;
    // The order fixes the indexes used by the tests: 0 is the JPEG, which needs converting, and 1
    // is the BMP.
    w.Items = {jpg, bmp};
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // write() is given its path.
    std::ofstream(dir / "player.bin") << "player";
    ASSERT_TRUE(w.write(dir / "show.bin", dir / "player.bin").ok());
    auto read = readShowPackage(dir / "show.bin", false);
    ASSERT_TRUE(read.ok()) << read.error();
    package = std::move(read.value());
    // The target lies beside tmp, not in it, so a test can expect tmp to be empty while the
    // wallpaper exists.
    machine.desktop.wallpaperFile = (dir / "Screen Saver Wallpaper.bmp").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  WallpaperCommand command() { return {package, settings, machine.desktop, screen, nullptr, dir / "tmp"}; }

  std::filesystem::path dir;
  std::string bmpBytes;
  ShowPackage package;
  PlayerSettings settings;
  fake::FakeMachine machine;
  HeadlessSurface screen{320, 240};
};

TEST_F(WallpaperCommandTest, JpegIsConvertedToBmpOfItsOwnSize) {
  QtTextRenderer text;
  WallpaperCommand c = command();
  c.text = &text;
  c.setCurrentImageAsWallpaper(0);
  // The note is on the screen at (100, 200): white box, dark letters, flushed.
  EXPECT_EQ(screen.bitmap().pixel(100, 200), kWhite);
  // Only pure black counts, not the grey edges of smoothed letters; more than 20 such pixels in
  // the 200 x 15 area pass, so the exact font does not matter.
  int dark = 0;
  for (int y = 200; y < 215; ++y)
    for (int x = 100; x < 300; ++x) dark += screen.bitmap().pixel(x, y) == kBlack;
  EXPECT_GT(dark, 20);
  EXPECT_EQ(screen.flushCount(), 1);
  ASSERT_EQ(machine.log, (fake::Log{"wallpaper " + machine.desktop.wallpaperFile + " 1 0 0"}));
  auto back = readPicture(machine.desktop.wallpaperFile);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value().width(), 40);
  EXPECT_EQ(back.value().height(), 30);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));  // the temporary copy is gone
}

TEST_F(WallpaperCommandTest, BmpIsCopiedUnchangedAndStretchingShowStretches) {
  settings.Stretch = 1;
  command().setCurrentImageAsWallpaper(1);
  ASSERT_EQ(machine.log, (fake::Log{"wallpaper " + machine.desktop.wallpaperFile + " 2 0 0"}));
  // Comparing every byte shows that the BMP was not decoded and encoded again on its way.
  EXPECT_EQ(slurp(machine.desktop.wallpaperFile), bmpBytes);
}

TEST_F(WallpaperCommandTest, NothingWithoutAPictureOnScreen) {
  // The package holds items 0 and 1, so -1 and 7 lie outside it on either side.
  command().setCurrentImageAsWallpaper(-1);
  command().setCurrentImageAsWallpaper(7);
  EXPECT_TRUE(machine.log.empty());
  EXPECT_FALSE(std::filesystem::exists(machine.desktop.wallpaperFile));
}

TEST_F(WallpaperCommandTest, UndecodablePictureEndsSilently) {
  PackageWriter w;
  PackageWriter::Item bad;
  bad.Record.Ext = ".png";
  bad.Data = "not a picture";
  w.Items = {bad};
  ASSERT_TRUE(w.write(dir / "bad.bin", dir / "player.bin").ok());
  auto read = readShowPackage(dir / "bad.bin", false);
  // Reading the package succeeds although its picture is broken; the failure comes only when the
  // command uses the item.
  ASSERT_TRUE(read.ok());
  package = std::move(read.value());
  command().setCurrentImageAsWallpaper(0);
  EXPECT_TRUE(machine.log.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

TEST_F(WallpaperCommandTest, ThePreviousWallpaperStaysWholeUntilTheNewOneIsComplete) {
  const std::string before = "the previous wallpaper";
  std::ofstream(machine.desktop.wallpaperFile) << before;
  // Pictures that cannot be read or copied fail without touching it.
  for (const char* name : {"missing.png", "missing.bmp"}) {
    EXPECT_FALSE(makeWallpaperFile(dir / name, machine.desktop.wallpaperFile).ok()) << name;
    EXPECT_EQ(slurp(machine.desktop.wallpaperFile), before) << name;
  }
  // A good one replaces it in one step, and nothing is left beside it.
  ASSERT_TRUE(makeWallpaperFile(dir / "a.jpg", machine.desktop.wallpaperFile).ok());
  EXPECT_TRUE(readPicture(machine.desktop.wallpaperFile).ok());
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
}

TEST_F(WallpaperCommandTest, OnlyAPicturePastTheFullSizeBudgetIsReducedTowardsTheScreen) {
  // 4200 x 3200 is past the budget, 4000 x 3000 within it; the screen is 320 x 240.
  struct Case {
    int width, height, wantWidth, wantHeight;
  };
  // 4200 x 3200 is 13,440,000 pixels and comes out at an eighth of each side, 525 x 400, which
  // still covers the screen; 4000 x 3000 is 12,000,000 and keeps its size.
  for (const Case c : {Case{4200, 3200, 525, 400}, Case{4000, 3000, 4000, 3000}}) {
    const auto file = dir / ("big" + std::to_string(c.width) + ".jpg");
    ASSERT_TRUE(writePicture(Bitmap32(c.width, c.height, rgb(40, 90, 160)), file.string()).ok());
    ASSERT_TRUE(makeWallpaperFile(file, machine.desktop.wallpaperFile, {320, 240}).ok());
    auto back = readPictureInfo(machine.desktop.wallpaperFile);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->width, c.wantWidth) << c.width;
    EXPECT_EQ(back->height, c.wantHeight) << c.width;
  }
}

}  // namespace
}  // namespace show
