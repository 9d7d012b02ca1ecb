// showtool pack FOLDER and showtool init, run as the user runs them: the folder's show, the
// manifest it is made from, and bad folders refused (or thinned under --skip-bad) with
// their file named and nothing written.
// GCC 12 warns falsely about "literal" + std::string&& (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/Exif.h"
#include "package/PackageTestUtil.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/posix/SettingsFile.h"
#include "support/ExifFiles.h"
#include "tools/ShowtoolRun.h"

namespace show::test {
namespace {

using nlohmann::json;

struct PackFolder : ::testing::Test {
  fs::path dir = scratchDir();
  fs::path photos = dir / "Holiday 2024";
  fs::path show = dir / "out.show";

  // Packing a folder stores an option for the show: in a folder of the test's own.
  fs::path config = scratchDir() / "config";
  std::optional<std::string> savedConfig;

  void SetUp() override {
    if (const char* c = std::getenv("XDG_CONFIG_HOME")) savedConfig = c;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    fs::create_directories(photos / "more");
    writeAll(dir / "player", fakePlayer());
    picture("b10.jpg", 40, 30);
    picture("b2.png", 30, 20);
    picture("a.gif", 20, 20);
    picture("more/c.jpg", 10, 10);
    fs::copy_file(fs::path(SHOW_SOURCE_DIR) / "demo/chime.wav", photos / "chime.wav");
    writeAll(photos / "notes.txt", "not part of the show");
  }
  void TearDown() override {
    savedConfig ? ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  }
  void picture(const std::string& name, int w, int h) {
    ASSERT_TRUE(writePicture(Bitmap32(w, h, 0xFF204080u), (photos / name).string()));
  }
  ToolRun pack(const fs::path& input, const std::string& options = "") {
    return showtool("pack " + Q(input) + " -o " + Q(show) + " --player " + Q(dir / "player") + " " + options);
  }
  json info() {
    ToolRun r = showtool("info " + Q(show) + " --json");
    EXPECT_EQ(r.status, 0) << r.out;
    return json::parse(r.out, nullptr, false);
  }
  // What the output folder holds besides the inputs: the show, or nothing.
  bool nothingWritten() {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path() != photos && e.path().filename() != "player") return false;
    return true;
  }
};

TEST_F(PackFolder, PicturesInNameOrderMelodiesAsPlaylistEveryEffect) {
  ToolRun r = pack(photos);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("notes.txt"), std::string::npos) << "what is left out is said: " << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << "no progress line when not on a terminal";
  EXPECT_NE(r.out.find("left out 1 sub-folder (more); --recursive takes it in too"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(": 3 items, 0 masks, 1 melody\n"), std::string::npos) << r.out;
  json j = info();
  std::vector<std::string> exts;
  for (const json& item : j["items"]) exts.push_back(item["Ext"]);
  EXPECT_EQ(exts, (std::vector<std::string>{".gif", ".png", ".jpg"})) << "a, b2, b10";
  EXPECT_EQ(j["header"]["MelodyCount"], 1);
  EXPECT_EQ(j["header"]["Seconds"], 8);
  EXPECT_EQ(j["texts"]["Title"], "Holiday 2024");
  EXPECT_NE(j["texts"]["AboutText"], "") << "the About window would name an unknown author";
  EXPECT_EQ(j["texts"]["Effect"].get<std::string>().size(), 116u);

  r = pack(photos, "--recursive");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("sub-folder"), std::string::npos) << r.out;
  EXPECT_EQ(info()["header"]["ItemCount"], 4);

  // A show for the Windows player is named so Windows runs it.
  writeAll(dir / "player", "MZ" + fakePlayer());
  r = showtool("pack " + Q(photos) + " -o " + Q(dir / "Summer") + " --player " + Q(dir / "player"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "Summer.scr")) << r.out;
}

// A show made from a folder moves by default: PanZoom 1 for its title, unless the user chose
// already. A manifest's show is as its author made it, and so is one for the other system.
TEST_F(PackFolder, AFoldersShowPansAndZoomsUnlessTheUserChose) {
  SettingsFile store(config / "Pavonetrix");
  ASSERT_EQ(pack(photos).status, 0);
  auto stored = store.read("Holiday 2024");
  ASSERT_TRUE(stored.ok() && stored.value());
  EXPECT_EQ(*stored.value(), (SettingsValues{{"PanZoom", SettingsValue::intValue(1)}}));

  ASSERT_TRUE(store.write(
      "Holiday 2024", {{"PanZoom", SettingsValue::intValue(0)}, {"Seconds", SettingsValue::intValue(3)}}));
  ToolRun r = pack(photos);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("pan and zoom"), std::string::npos) << "nothing to say: " << r.out;
  EXPECT_EQ(store.read("Holiday 2024").value()->at("PanZoom"), SettingsValue::intValue(0))
      << "the user's choice stays";

  fs::remove_all(config);
  ASSERT_EQ(showtool("init " + Q(photos)).status, 0);
  ASSERT_EQ(pack(photos / "show.json").status, 0);
  writeAll(dir / "player", "MZ" + fakePlayer());
  ASSERT_EQ(showtool("pack " + Q(photos) + " -o " + Q(dir / "Win") + " --player " + Q(dir / "player")).status,
            0);
  EXPECT_FALSE(fs::exists(config)) << "no options for a manifest's show, nor for a Windows player";
}

TEST_F(PackFolder, InitWritesTheManifestThatPacksToTheSameShow) {
  ASSERT_EQ(pack(photos).status, 0);
  const std::string fromFolder = readAll(show);
  ToolRun init = showtool("init " + Q(photos));
  ASSERT_EQ(init.status, 0) << init.out;
  ASSERT_EQ(pack(photos / "show.json").status, 0);
  EXPECT_EQ(readAll(show), fromFolder);
  json m = json::parse(readAll(photos / "show.json"));
  EXPECT_EQ(m["items"].size(), 3u);

  ToolRun again = showtool("init " + Q(photos));
  EXPECT_EQ(again.status, 1) << "an edited manifest is never replaced silently";
  EXPECT_NE(again.out.find("--force"), std::string::npos) << again.out;
}

// Existing manifests give the same bytes as before the writer streamed to a file.
TEST_F(PackFolder, TheDemoManifestKeepsItsBytes) {
  writeAll(dir / "player", "fake player bytes\n");
  ToolRun r = pack(fs::path(SHOW_SOURCE_DIR) / "demo/show.json");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string bytes = readAll(show);
  EXPECT_EQ(bytes.size(), 19780u);
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())),
            0xd1f22590u);
}

TEST_F(PackFolder, BadPicturesAreRefusedByNameOrLeftOutOnRequest) {
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"empty.jpg", [](const fs::path& p) { writeAll(p, ""); }, "empty"},
      {"letter.jpg", [](const fs::path& p) { writeAll(p, "Dear friend,\nthis is text.\n"); },
       "not a picture"},
      {"gone.png", [](const fs::path& p) { fs::create_symlink("nowhere.png", p); }, "No such file"},
  };
  for (const Case& c : cases) {
    c.make(photos / c.file);
    ToolRun r = pack(photos);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.out.find(c.file), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--skip-bad leaves out"), std::string::npos) << "the way past it: " << r.out;
    EXPECT_TRUE(nothingWritten()) << c.file;

    r = pack(photos, "--skip-bad");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("left out " + (photos / c.file).string()), std::string::npos) << r.out;
    EXPECT_EQ(info()["header"]["ItemCount"], 3);
    fs::remove(photos / c.file);
    fs::remove(show);
  }
}

TEST_F(PackFolder, AShowWithoutItemsIsAnError) {
  fs::create_directories(dir / "bare");
  writeAll(dir / "bare/song.mp3", pattern(100, 1));
  writeAll(dir / "empty.json", "{}");
  writeAll(dir / "webp.json", R"({"items": ["x.webp"]})");
  writeAll(dir / "x.webp", pattern(100, 2));
  for (const fs::path& input : {dir / "bare", dir / "empty.json"}) {
    ToolRun r = pack(input);
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_NE(r.out.find("no items"), std::string::npos) << r.out;
  }
  ToolRun r = pack(dir / "webp.json");
  EXPECT_EQ(r.status, 1);
  // WebP is a picture format; these bytes are none, so the item is refused by name.
  EXPECT_NE(r.out.find("x.webp: not a picture"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(show));
}

TEST_F(PackFolder, TextsLatin1CannotHoldAreSaidAndStoredNearest) {
  const fs::path summer = dir / "Été 夏";
  fs::rename(photos, summer);
  ToolRun r = pack(summer);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Title \"Été 夏\" has characters that Latin-1 cannot hold; stored \"Été ?\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(info()["texts"]["Title"], "Été ?");

  writeAll(summer / "c.json", R"({"items": [{"file": "a.gif", "CaptionText": "Ωmega"}]})");
  r = pack(summer / "c.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("stored \"?mega\""), std::string::npos) << r.out;
}

// The size is added up from the files before anything is decoded: a sparse 2.2 GB file
// stands for a folder past the format's 2 GiB without writing it.
TEST_F(PackFolder, PastTwoGigabytesStopsWithTheFigureAndTheWayOut) {
  {
    std::ofstream big(photos / "huge.jpg", std::ios::binary);
    big.seekp((int64_t{2200} << 20) - 1);
    big.put('\0');
  }
  ToolRun r = pack(photos);
  fs::remove(photos / "huge.jpg");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("2.1 GiB"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--fit WxH"), std::string::npos) << r.out;
  EXPECT_TRUE(nothingWritten());
}

TEST_F(PackFolder, FitShrinksLargerPicturesKeepingTheirShape) {
  picture("wide.png", 400, 300);
  ToolRun r = pack(photos, "--fit 100x100");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(showtool("extract " + Q(show) + " " + Q(dir / "parts")).status, 0);
  auto wide = readPictureInfo((dir / "parts/item-003.png").string());
  ASSERT_TRUE(wide.ok()) << wide.error();
  EXPECT_EQ(wide->width, 100);
  EXPECT_EQ(wide->height, 75);
  auto small = readPictureInfo((dir / "parts/item-002.jpg").string());
  ASSERT_TRUE(small.ok()) << small.error();
  EXPECT_EQ(small->width, 40) << "smaller pictures are kept as they are";
  EXPECT_EQ(readAll(dir / "parts/item-002.jpg"), readAll(photos / "b10.jpg"));

  EXPECT_EQ(pack(photos, "--fit 100").status, 2);
}

// Formats with no writer (phone photos) and a photo stored sideways come out of --fit as
// upright JPEGs; a picture that fits keeps its own bytes and format.
TEST_F(PackFolder, FitReencodesPhoneFormatsAsUprightJpeg) {
  for (const fs::path& f : fs::directory_iterator(photos))
    if (fs::is_regular_file(f)) fs::remove(f);
  // Red left half, blue right half: which way up the result is shows in two pixels.
  Bitmap32 halves(160, 120, 0xFFD02020u);
  halves.fillRect(Rect::fromSize(80, 0, 80, 120), 0xFF2020D0u);
  const fs::path png = dir / "halves.png";
  ASSERT_TRUE(writePicture(halves, png.string()));
  const std::string encoders[] = {"heif-enc -q 90 " + Q(png) + " -o " + Q(photos / "a.heic"),
                                  "avifenc " + Q(png) + " " + Q(photos / "b.avif"),
                                  "cwebp -quiet " + Q(png) + " -o " + Q(photos / "c.webp"),
                                  "cjxl " + Q(png) + " " + Q(photos / "d.jxl")};
  for (const std::string& command : encoders)
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  // The same halves stored turned a quarter anticlockwise, the camera recording orientation 6.
  Bitmap32 stored(120, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) stored.setPixel(x, y, halves.pixel(159 - y, x));
  ASSERT_TRUE(writePicture(stored, (dir / "stored.jpg").string(), 95));
  writeAll(photos / "e.jpg", jpegWithExif(readAll(dir / "stored.jpg"), 6));
  picture("f.png", 40, 30);

  ToolRun r = pack(photos, "--fit 80x80 --skip-bad");
  ASSERT_EQ(r.status, 0) << r.out;
  // The fixture's sub-folder is left out (and said so); no picture is.
  std::string said = r.out;
  said.erase(said.find("left out 1 sub-folder"), std::string_view("left out 1 sub-folder").size());
  EXPECT_EQ(said.find("left out"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 picture(s) shrunk into JPEG"), std::string::npos) << r.out;
  json j = info();
  ASSERT_EQ(j["items"].size(), 6u);
  ASSERT_EQ(showtool("extract " + Q(show) + " " + Q(dir / "parts")).status, 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j["items"][i]["Ext"], ".jpg");
    const fs::path part = dir / "parts" / ("item-00" + std::to_string(i) + ".jpg");
    const std::string bytes = readAll(part);
    EXPECT_EQ(
        exifOrientation(exifBlockOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})), 1)
        << "no tag left to turn it again";
    auto fitted = readPicture(part.string());
    ASSERT_TRUE(fitted.ok()) << fitted.error();
    ASSERT_EQ(fitted->width(), 80);
    ASSERT_EQ(fitted->height(), 60);
    EXPECT_GT(redOf(fitted->pixel(10, 30)), 150u);
    EXPECT_GT(blueOf(fitted->pixel(70, 30)), 150u);
  }
  EXPECT_EQ(readAll(dir / "parts/item-005.png"), readAll(photos / "f.png")) << "it fits: kept";
}

// A folder's show previews its first picture: whole, in its proportions, centred in the
// preview's 152 x 112, as the display settings draw it.
TEST_F(PackFolder, TheFirstPictureIsThePreview) {
  fs::remove(photos / "a.gif");
  ASSERT_TRUE(writePicture(Bitmap32(300, 100, 0xFF30C060u), (photos / "a.png").string()));
  ASSERT_EQ(pack(photos).status, 0);
  ASSERT_EQ(showtool("extract " + Q(show) + " " + Q(dir / "parts")).status, 0);
  auto preview = readPicture((dir / "parts/preview.bmp").string());
  ASSERT_TRUE(preview.ok()) << preview.error();
  ASSERT_EQ(preview->width(), 152);
  ASSERT_EQ(preview->height(), 112);
  // 300 x 100 fills the width: 51 rows of picture, black above and below.
  EXPECT_EQ(preview->pixel(0, 56), 0xFF30C060u);
  EXPECT_EQ(preview->pixel(151, 56), 0xFF30C060u);
  EXPECT_EQ(preview->pixel(76, 10), kBlack);
  EXPECT_EQ(preview->pixel(76, 101), kBlack);
}

TEST_F(PackFolder, DateCaptionsComeFromTheCameraAndLeaveOwnCaptionsAlone) {
  // b10.jpg as a camera writes it: an Exif block with the day it was taken.
  const std::string jpeg = readAll(photos / "b10.jpg");
  const std::string block = exifBlockWithDates("2024:07:14 18:30:00", "2025:01:02 10:00:00");
  const std::size_t length = block.size() + 8;
  writeAll(photos / "b10.jpg", jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 255) +
                                   std::string("Exif\0\0", 6) + block + jpeg.substr(2));
  ToolRun r = pack(photos, "--caption date");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 pictures record no date taken and have no caption: a.gif, b2.png\n"),
            std::string::npos)
      << r.out;
  json j = info();
  EXPECT_EQ(j["items"][2]["CaptionText"], "2024-07-14");
  EXPECT_EQ(j["items"][2]["CaptionShadow"], 1);
  EXPECT_EQ(j["items"][0]["CaptionText"], "") << "a.gif records no date";

  // A manifest's own caption stays.
  ASSERT_EQ(showtool("init " + Q(photos)).status, 0);
  json m = json::parse(readAll(photos / "show.json"));
  json& third = m["items"][2];
  if (third.is_string()) third = json{{"file", third}};
  third["CaptionText"] = "Beach";
  writeAll(photos / "show.json", m.dump());
  ASSERT_EQ(pack(photos / "show.json", "--caption date").status, 0);
  EXPECT_EQ(info()["items"][2]["CaptionText"], "Beach");

  EXPECT_EQ(pack(photos, "--caption time").status, 2);
}

TEST_F(PackFolder, PhoneFormatsBecomeJpegForTheWindowsPlayerOnly) {
  ASSERT_TRUE(writePicture(Bitmap32(48, 32, 0xFFC83C28u), (dir / "phone.png").string()));
  ASSERT_EQ(
      std::system(
          ("cwebp -quiet -lossless " + Q(dir / "phone.png") + " -o " + Q(photos / "phone.webp")).c_str()),
      0);
  ASSERT_EQ(pack(photos).status, 0);
  EXPECT_EQ(info()["items"][3]["Ext"], ".webp") << "the Linux player reads it as it is";

  writeAll(dir / "player", "MZ" + fakePlayer());  // a Windows program starts so
  ToolRun r = pack(photos);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("phone.webp: WebP converted to JPEG for the Windows player"), std::string::npos)
      << r.out;
  json j = info();
  EXPECT_EQ(j["items"][3]["Ext"], ".jpg");
  EXPECT_EQ(j["items"][2]["Ext"], ".jpg") << "b10.jpg as it was";
  ASSERT_EQ(showtool("extract " + Q(show) + " " + Q(dir / "parts")).status, 0);
  EXPECT_EQ(readAll(dir / "parts/item-002.jpg"), readAll(photos / "b10.jpg"))
      << "other pictures keep their bytes";
  auto converted = readPicture((dir / "parts/item-003.jpg").string());
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(converted->width(), 48);
  const Pixel p = converted->pixel(24, 16);
  EXPECT_NEAR(int(redOf(p)), 0xC8, 4);
  EXPECT_NEAR(int(greenOf(p)), 0x3C, 4);
  EXPECT_NEAR(int(blueOf(p)), 0x28, 4);
}

}  // namespace
}  // namespace show::test
