// A show of phone and web pictures played headless: one picture of each format (one under
// a wrong extension) and each of the eight EXIF orientations comes out upright and in its
// colours, and a picture of fine stripes shrinks to an even grey instead of moiré.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ShowFixture.h"
#include "platform/PictureWriter.h"
#include "support/ExifFiles.h"

namespace show {
namespace {

constexpr Pixel kRed = rgb(220, 30, 30), kGreen = rgb(30, 200, 40), kBlue = rgb(20, 40, 210),
                kYellow = rgb(240, 230, 20);

bool near(Pixel a, Pixel b, int tolerance) {
  auto d = [&](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= tolerance; };
  return d(redOf(a), redOf(b)) && d(greenOf(a), greenOf(b)) && d(blueOf(a), blueOf(b));
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PhoneShow, EveryFormatAndOrientationShowsUprightAndStripesShrinkWithoutMoire) {
  ensureQtGui();
  TestDir work;
  auto at = [&](const std::string& name) { return (work.path / name).string(); };
  // 64 x 48 quadrants: red, green / blue, yellow.
  Bitmap32 q(64, 48);
  q.fillRect({0, 0, 32, 24}, kRed);
  q.fillRect({32, 0, 64, 24}, kGreen);
  q.fillRect({0, 24, 32, 48}, kBlue);
  q.fillRect({32, 24, 64, 48}, kYellow);
  const std::string png = at("q.png");
  ASSERT_TRUE(writePicture(q, png).ok());
  const std::string commands[] = {
      "convert " + png + " -quality 95 " + at("q.jpg"),
      "convert " + png + " " + at("q.gif"),
      "convert " + png + " " + at("q.bmp"),
      "convert " + png + " " + at("q.tif"),
      "cwebp -quiet -lossless " + png + " -o " + at("q.webp"),
      "avifenc -s 8 " + png + " " + at("q.avif"),
      "heif-enc -q 90 " + png + " -o " + at("q.heic"),
      "cjxl " + png + " " + at("q.jxl") + " -d 0",
  };
  for (const auto& c : commands) ASSERT_EQ(std::system((c + " >/dev/null 2>&1").c_str()), 0) << c;
  const std::string jpeg = slurp(work.path / "q.jpg");
  for (int o = 1; o <= 8; ++o)
    std::ofstream(work.path / ("o" + std::to_string(o) + ".jpg"), std::ios::binary) << jpegWithExif(jpeg, o);

  // Items: (file, extension stored in the show, orientation shown).
  struct entry {
    std::string file, ext;
    int orientation;
  };
  std::vector<entry> entries = {{"q.jpg", ".jpg", 1},   {"q.png", ".png", 1},  {"q.gif", ".gif", 1},
                                {"q.bmp", ".bmp", 1},   {"q.tif", ".tif", 1},  {"q.webp", ".webp", 1},
                                {"q.avif", ".avif", 1}, {"q.heic", ".jpg", 1},  // under a wrong name
                                {"q.jxl", ".jxl", 1}};
  for (int o = 1; o <= 8; ++o) entries.push_back({"o" + std::to_string(o) + ".jpg", ".jpg", o});

  PackageWriter w;
  w.Header.Seconds = 5;
  w.Header.Stretch = 2;  // centred at their own size: every pixel can be checked
  w.Header.EffectSpeed = 10;
  w.Header.BackColor = w.Header.BackColor2 = kBackColorRef;
  w.Header.GradientStyle = 1;
  for (const entry& e : entries) {
    PackageWriter::Item item;
    item.Record.Ext = e.ext;
    item.Data = slurp(work.path / e.file);
    w.Items.push_back(item);
  }
  // Fine stripes, 961 x 721, fitted into 160 x 120 (about a sixth).
  Bitmap32 stripes(961, 721);
  for (int y = 0; y < stripes.height(); ++y)
    for (int x = 0; x < stripes.width(); ++x)
      stripes.setPixel(x, y, (x + y) % 2 ? rgb(255, 255, 255) : rgb(0, 0, 0));
  PackageWriter::Item stripe;
  stripe.Record.Ext = ".png";
  stripe.Record.ItemStretch = 0;
  ASSERT_TRUE(writePicture(stripes, at("stripes.png")).ok());
  stripe.Data = slurp(work.path / "stripes.png");
  w.Items.push_back(stripe);

  HeadlessPlayerOptions options;
  options.width = 160;
  options.height = 120;
  PlayerRun run(w, options);
  ASSERT_TRUE(run.loaded);
  run.run(5000 * std::int64_t(w.Items.size()) + 1000);
  ASSERT_GE(run.screens.size(), w.Items.size());

  // The EXIF orientation table, by hand: the quadrant in each shown corner.
  const Pixel shown[9][4] = {{},
                             {kRed, kGreen, kBlue, kYellow},
                             {kGreen, kRed, kYellow, kBlue},
                             {kYellow, kBlue, kGreen, kRed},
                             {kBlue, kYellow, kRed, kGreen},
                             {kRed, kBlue, kGreen, kYellow},
                             {kBlue, kRed, kYellow, kGreen},
                             {kYellow, kGreen, kBlue, kRed},
                             {kGreen, kYellow, kRed, kBlue}};
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Bitmap32& screen = run.screens[k];
    const int o = entries[k].orientation;
    const int w2 = o >= 5 ? 48 : 64, h2 = o >= 5 ? 64 : 48;
    const int left = (160 - w2) / 2, top = (120 - h2) / 2;
    const int xs[2] = {left + w2 / 4, left + w2 * 3 / 4}, ys[2] = {top + h2 / 4, top + h2 * 3 / 4};
    for (int c = 0; c < 4; ++c) {
      const Pixel got = screen.pixel(xs[c % 2], ys[c / 2]);
      EXPECT_TRUE(near(got, shown[o][c], 24))
          << entries[k].file << " corner " << c << ": " << std::hex << got;
    }
    EXPECT_EQ(screen.pixel(left - 1, top + 5), kBackground) << entries[k].file;
  }
  // The stripes average to grey: every pixel inside the fitted rectangle is near 128.
  const Bitmap32& grey = run.screens[entries.size()];
  int worst = 0;
  for (int y = 10; y < 110; ++y)
    for (int x = 10; x < 150; ++x) worst = std::max(worst, std::abs(int(redOf(grey.pixel(x, y))) - 128));
  EXPECT_LE(worst, 8);
}

}  // namespace
}  // namespace show
