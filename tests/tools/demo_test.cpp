// `showtool demo` writes a show whose every part the player can use: the package reads
// back, each picture, the mask, the background and the preview decode, the melodies are
// WAV files, and the pictures and effects cover what the demo promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

// The suite runs the built tool once, in SetUpTestSuite, and the tests then work on the package it
// left in a shared temporary folder. EveryPartIsUsable reads that package, copies its blobs out
// through extract, and decodes or inspects the copies. SameShowOnEveryRun makes a second package
// beside the first and compares the two, so it too depends on the set-up having succeeded.
// DemoCommand stands outside the fixture and checks exit statuses only.
class DemoShow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "demo_test_XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so dir_ may take its value only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* tool = std::getenv("SHOWTOOL");
    ASSERT_NE(tool, nullptr) << "SHOWTOOL is set by ctest";
    // Any file serves as the player: the package goes after it either way.
    const fs::path player = dir_ / "player";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the tool reads them.
    std::ofstream(player, std::ios::binary) << "not really a player\n";
    const std::string cmd = std::string(tool) + " demo -o " + (dir_ / "demo").string() + " --player " +
                            player.string() + " --assets " + (dir_ / "assets").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Extracts a blob to a file named like the player's temporary files.
  static std::string extract(const ShowPackage& pkg, const Result<BlobRef>& blob, const std::string& name) {
    // EXPECT, not ASSERT: a fatal assertion needs a void function. After a failure the path is
    // still returned, and the caller's own check on the file reports as well.
    EXPECT_TRUE(blob.ok()) << name << ": " << blob.error();
    const fs::path out = dir_ / name;
    if (blob.ok()) {
      Status s = extractBlob(pkg.Path, out, blob.value());
      EXPECT_TRUE(s.ok()) << name << ": " << s.error();
    }
    return out.string();
  }

  // Static because gtest builds a new fixture object for each test, while the folder has to
  // outlast them all.
  static fs::path dir_;
};
fs::path DemoShow::dir_;

TEST_F(DemoShow, EveryPartIsUsable) {
  Result<ShowPackage> read = readShowPackage(dir_ / "demo", false);
  ASSERT_TRUE(read.ok()) << read.error();
  const ShowPackage& pkg = read.value();

  EXPECT_FALSE(pkg.Title().empty());
  EXPECT_FALSE(pkg.AboutText().empty());
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(pkg.Website().rfind("https://", 0), 0u) << pkg.Website();

  // Pictures: five formats, one larger than 2560 x 1440, one smaller than 200 x 150,
  // landscape and portrait, each decodes.
  ASSERT_GE(pkg.Items.size(), 7u);
  std::set<std::string> formats;
  bool huge = false, tiny = false, portrait = false, landscape = false, masked = false;
  std::set<int> captionPositions;
  for (std::size_t i = 0; i < pkg.Items.size(); ++i) {
    const SlideRecord& item = pkg.Items[i];
    // The name depends on the extension alone, so two .jpg items share one path; each picture is
    // decoded before the next is extracted.
    const std::string file = extract(pkg, pkg.itemBlob(i), "SSIMG" + safeExtension(item.Ext));
    Result<Bitmap32> picture = readPicture(file);
    ASSERT_TRUE(picture.ok()) << item.Ext << ": " << picture.error();
    const int w = picture->width(), h = picture->height();
    // Both spellings count as one format, otherwise a .tif item would break the comparison of the
    // set below.
    formats.insert(item.Ext == ".tif" ? ".tiff" : item.Ext);
    // Both sides must exceed the limit: 3000 x 1440 does not count as huge.
    huge |= w > 2560 && h > 1440;
    tiny |= w < 200 && h < 150;
    portrait |= h > w;
    landscape |= w > h;
    masked |= item.MaskIndex >= 0;
    if (!item.CaptionText.empty()) captionPositions.insert(item.CaptionPosition);
    // A negative index means no mask; checking that first keeps the cast to size_t from turning -1
    // into a huge number.
    if (item.MaskIndex >= 0) {
      ASSERT_LT(std::size_t(item.MaskIndex), pkg.Masks.size());
    }
  }
  EXPECT_EQ(formats, (std::set<std::string>{".bmp", ".gif", ".jpg", ".png", ".tiff"}));
  EXPECT_TRUE(huge && tiny && portrait && landscape && masked);
  EXPECT_GE(captionPositions.size(), 6u);

  ASSERT_EQ(pkg.Masks.size(), 1u);
  EXPECT_TRUE(
      readPicture(extract(pkg, pkg.maskBlob(0), pkg.Masks[0].Format == 1 ? "SSMASK.png" : "SSMASK.gif"))
          .ok());
  EXPECT_TRUE(
      readPicture(extract(pkg, pkg.backgroundBlob(), "SSBG" + safeExtension(pkg.Header.BackgroundExt))).ok());
  EXPECT_TRUE(readPicture(extract(pkg, pkg.previewBlob(), "SSIMG.BMP")).ok());
  EXPECT_GE(pkg.Header.GradientStyle, 1);
  EXPECT_LE(pkg.Header.GradientStyle, 8);
  EXPECT_NE(pkg.Header.BackColor, pkg.Header.BackColor2);

  ASSERT_EQ(pkg.Melodies.size(), 2u);
  for (std::size_t i = 0; i < pkg.Melodies.size(); ++i) {
    const std::string file = extract(pkg, pkg.melodyBlob(i), "SSSND" + safeExtension(pkg.Melodies[i].Ext));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u + 22050u);  // header and more than half a second
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Offset 8 follows "RIFF" and the four-byte size; the trailing space belongs to the chunk
    // name.
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  }

  // At least one effect of every family: 1-22, 23-42, 43-64, 65-70, 71-76, 77-95,
  // 96-102, 103-114, 115-116.
  const int familyStarts[] = {1, 23, 43, 65, 71, 77, 96, 103, 115, 117};
  // Ten starts bound nine families, 117 being only the end mark: f = 1 accepts ids 23 to 42, f = 8
  // accepts 115 and 116.
  for (int f = 0; f + 1 < int(std::size(familyStarts)); ++f) {
    bool found = false;
    for (unsigned char id : pkg.Effect()) found |= id >= familyStarts[f] && id < familyStarts[f + 1];
    EXPECT_TRUE(found) << "no effect from " << familyStarts[f] << ".." << familyStarts[f + 1] - 1;
  }
}

// This run differs from the set-up's in its output name and in leaving out --assets, so neither
// may influence the package's bytes.
TEST_F(DemoShow, SameShowOnEveryRun) {
  const char* tool = std::getenv("SHOWTOOL");
  ASSERT_NE(tool, nullptr);
  const std::string cmd = std::string(tool) + " demo -o " + (dir_ / "again").string() + " --player " +
                          (dir_ / "player").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
  EXPECT_TRUE(bytes(dir_ / "demo") == bytes(dir_ / "again"));
}

TEST(DemoCommand, NeedsAnOutput) {
  const char* tool = std::getenv("SHOWTOOL");
  ASSERT_NE(tool, nullptr);
  // std::system returns a wait status, not the plain exit code, hence the comparison with zero
  // only. A tool that could not start would also give non-zero here; the --help run below rules
  // that out.
  EXPECT_NE(std::system((std::string(tool) + " demo >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system((std::string(tool) + " demo --help >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
