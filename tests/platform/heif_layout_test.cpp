// The sizes a HEIF's grids and overlays declare, read from its boxes before libheif sees the
// file, and the files refused for them. The files are built here box by box: one 64 x 64
// HEVC tile (its coded data never decoded) and a derived picture over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/qt/HeifLayout.h"
#include "platform/qt/QtPictureReader.h"
#include "platform/qt/QtRuntime.h"
#include "support/FileFixture.h"

using namespace show;

namespace {

std::string be16(std::uint32_t v) {
  return {char(v >> 8 & 255), char(v & 255)};
}
std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
}
std::string box(const std::string& type, const std::string& body) {
  return be32(std::uint32_t(8 + body.size())) + type + body;
}
std::string fullBox(const std::string& type, int version, const std::string& body) {
  return box(type, std::string{char(version), 0, 0, 0} + body);
}

// A grid's descriptor: one tile, the output size in 16-bit fields or 32-bit ones.
std::string gridOf(std::uint32_t w, std::uint32_t h, bool wide = false) {
  return std::string{0, char(wide ? 1 : 0), 0, 0} + (wide ? be32(w) + be32(h) : be16(w) + be16(h));
}
// An overlay's: a background colour, the canvas size and one tile's offset.
std::string overlayOf(std::uint32_t w, std::uint32_t h) {
  return std::string(2 + 8, '\0') + be16(w) + be16(h) + be16(0) + be16(0);
}

struct Layout {
  std::string type = "grid";  // the derived item's
  std::string data;           // its descriptor
  int method = 1;             // 1: in 'idat'; 0: in 'mdat', after the tile's coded data
  // Offset and length of each extent within the descriptor (none: one over all of it); the
  // offset is moved by `shift` to point elsewhere.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> extents;
  std::uint32_t shift = 0;
  std::uint32_t headerWidth = 20, headerHeight = 131084;  // the derived item's ispe
};

using Extents = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
Layout layout(std::string type, std::string data, int method = 1, Extents extents = {},
              std::uint32_t shift = 0, std::uint32_t headerWidth = 20, std::uint32_t headerHeight = 131084) {
  return {std::move(type), std::move(data), method, std::move(extents), shift, headerWidth, headerHeight};
}

std::string heifWith(const Layout& l) {
  const std::string tile(64, '\x5a');
  auto extents = l.extents;
  if (extents.empty()) extents.push_back({0, std::uint32_t(l.data.size())});
  const std::string ftyp = box("ftyp", "heic" + be32(0) + "mif1heic");
  auto meta = [&](std::uint32_t mdatAt) {
    const std::string hdlr = fullBox("hdlr", 0, be32(0) + "pict" + std::string(13, '\0'));
    const std::string pitm = fullBox("pitm", 0, be16(2));
    // Offsets, lengths and bases of 4 bytes, no extent index.
    std::string iloc = "\x44\x40" + be16(2);
    iloc += be16(1) + be16(0) + be16(0) + be32(0) + be16(1) + be32(mdatAt) + be32(std::uint32_t(tile.size()));
    iloc += be16(2) + be16(std::uint32_t(l.method)) + be16(0) +
            be32(l.method == 0 ? mdatAt + std::uint32_t(tile.size()) : 0) +
            be16(std::uint32_t(extents.size()));
    for (const auto& [offset, length] : extents) iloc += be32(offset + l.shift) + be32(length);
    const std::string iinf = fullBox("iinf", 0,
                                     be16(2) + fullBox("infe", 2, be16(1) + be16(0) + "hvc1" + '\0') +
                                         fullBox("infe", 2, be16(2) + be16(0) + l.type + '\0'));
    // hvcC: version 1, 4:2:0, 8 bits, no parameter sets.
    const std::string hvcC = box("hvcC", std::string{1, 1} + std::string(4, '\0') + std::string(6, '\0') +
                                             std::string{30, char(0xF0), 0, char(0xFC), char(0xFD),
                                                         char(0xF8), char(0xF8), 0, 0, 0x0F, 0});
    const std::string ipco = box("ipco", hvcC + fullBox("ispe", 0, be32(64) + be32(64)) +
                                             fullBox("ispe", 0, be32(l.headerWidth) + be32(l.headerHeight)) +
                                             fullBox("pixi", 0, std::string{3, 8, 8, 8}));
    const std::string ipma = fullBox(
        "ipma", 0, be32(2) + be16(1) + std::string{2, char(0x81), 2} + be16(2) + std::string{2, 3, 4});
    const std::string iref = fullBox("iref", 0, box("dimg", be16(2) + be16(1) + be16(1)));
    const std::string idat = box("idat", l.method == 1 ? l.data : std::string());
    return fullBox("meta", 0,
                   hdlr + pitm + fullBox("iloc", 1, iloc) + iinf + box("iprp", ipco + ipma) + iref + idat);
  };
  const std::uint32_t mdatAt = std::uint32_t(ftyp.size() + meta(0).size() + 8);
  const std::string mdat = box("mdat", tile + (l.method == 0 ? l.data : std::string()));
  return ftyp + meta(mdatAt) + mdat;
}

std::span<const std::uint8_t> spanOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(HeifLayout, ReadsWhatEachDerivedPictureDeclares) {
  const struct {
    const char* name;
    Layout layout;
    std::int64_t width, height;  // 0 x 0: no size read
    const char* failure;         // nullptr: read
  } cases[] = {
      {"grid in idat", layout("grid", gridOf(10516, 64425)), 10516, 64425, nullptr},
      {"grid of 32-bit fields in mdat", layout("grid", gridOf(200000, 3, true), 0), 200000, 3, nullptr},
      {"overlay", layout("iovl", overlayOf(300, 200)), 300, 200, nullptr},
      {"descriptor in three extents", layout("grid", gridOf(640, 480), 1, {{0, 3}, {3, 2}, {5, 3}}), 640, 480,
       nullptr},
      {"coded picture only", layout("hvc1", gridOf(640, 480)), 0, 0, nullptr},
      {"data in another item", layout("grid", gridOf(640, 480), 2), 0, 0, nullptr},
      {"extent past the idat", layout("grid", gridOf(640, 480), 1, {{0, 8}}, 4), 0, 0, "outside the file"},
      {"extent past the file", layout("grid", gridOf(640, 480), 0, {{0, 8}}, 1u << 30), 0, 0,
       "outside the file"},
      {"extent wrapping around", layout("grid", gridOf(640, 480), 0, {{0, 8}}, 0xFFFFFF00u), 0, 0,
       "outside the file"},
      {"descriptor cut short", layout("grid", gridOf(640, 480), 1, {{0, 6}}), 0, 0, "truncated"},
      {"32-bit fields cut short", layout("grid", gridOf(640, 480, true), 1, {{0, 8}}), 0, 0, "truncated"},
  };
  for (const auto& c : cases) {
    const std::string file = heifWith(c.layout);
    auto sizes = heifDerivedSizes(spanOf(file));
    if (c.failure) {
      ASSERT_FALSE(sizes.ok()) << c.name;
      EXPECT_NE(sizes.error().find(c.failure), std::string::npos) << c.name << ": " << sizes.error();
      continue;
    }
    ASSERT_TRUE(sizes.ok()) << c.name << ": " << sizes.error();
    if (c.width == 0) {
      EXPECT_TRUE(sizes->empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sizes->size(), 1u) << c.name;
    EXPECT_EQ(sizes->front().item, 2u) << c.name;
    EXPECT_EQ(sizes->front().width, c.width) << c.name;
    EXPECT_EQ(sizes->front().height, c.height) << c.name;
  }
}

TEST(HeifLayout, EveryCutOfAFileIsReadWithinItsBounds) {
  // Under the sanitizers a read past a cut would stop the test.
  const std::string file = heifWith(layout("grid", gridOf(640, 480)));
  for (std::size_t n = 0; n <= file.size(); ++n) (void)heifDerivedSizes(spanOf(file.substr(0, n)));
}

// The fuzzer's finding: a 1 x 1 grid in 'idat' declaring 10516 x 64425 under a header of
// 20 x 131084 (within the budget). libheif allocated the grid's output before looking at
// the tile: 1.3 GB for the first plane at 12 bits; at 8 bits, as here, three planes of
// 677 MB filled in 42 s under the sanitizers.
TEST(HeifLayout, AGridDeclaringMoreThanTheBudgetIsRefusedBeforeDecoding) {
  ensureQtGui();
  const struct {
    const char* name;
    Layout layout;
    const char* refusal;
  } cases[] = {
      {"grid over the size limit", layout("grid", gridOf(10516, 64425)), "over the size limit"},
      {"overlay over the size limit", layout("iovl", overlayOf(60000, 60000)), "over the size limit"},
      // Within the size limit, but more pixels than a file of a few hundred bytes can hold.
      {"grid past what the file holds", layout("grid", gridOf(8000, 8000)),
       "more pixels than its data can hold"},
  };
  for (const auto& c : cases) {
    const std::string file = heifWith(c.layout);
    auto info = readPictureInfoData(file.data(), file.size());
    auto picture = readPictureData(file.data(), file.size());
    ASSERT_FALSE(info.ok()) << c.name;
    ASSERT_FALSE(picture.ok()) << c.name;
    for (const std::string& error : {info.error(), picture.error()}) {
      EXPECT_NE(error.find(c.layout.type == "grid" ? "HEIF grid" : "HEIF overlay"), std::string::npos)
          << c.name << ": " << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
    }
  }
  // A grid the size of its one tile passes the check; the library then refuses the tile's
  // coded data.
  const std::string sane = heifWith(layout("grid", gridOf(64, 64), 1, {}, 0, 64, 64));
  auto picture = readPictureData(sane.data(), sane.size());
  ASSERT_FALSE(picture.ok());
  EXPECT_EQ(picture.error().find("HEIF grid"), std::string::npos) << picture.error();
}

class HeifGridFile : public FileFixture {};

// A real grid as libheif reads it: four AV1 tiles of 64 x 64 (avifenc writes the grid, its
// brands are made plain HEIF so the file goes to libheif). The check reads the grid's size
// and lets the picture through whole.
TEST_F(HeifGridFile, ARealGridPassesTheCheckAndDecodes) {
  ensureQtGui();
  Bitmap32 source(128, 128);
  source.fillRect({0, 0, 64, 128}, rgb(200, 40, 40));
  source.fillRect({64, 0, 128, 128}, rgb(40, 40, 200));
  ASSERT_TRUE(writePicture(source, path("q.png")).ok());
  const std::string command =
      "avifenc -s 10 -j 1 --grid 2x2 " + path("q.png") + " " + path("grid.avif") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string file = bytesOf(path("grid.avif"));
  for (std::size_t at = file.find("avif"); at < 32; at = file.find("avif", at)) file.replace(at, 4, "mif1");
  auto sizes = heifDerivedSizes(spanOf(file));
  ASSERT_TRUE(sizes.ok()) << sizes.error();
  ASSERT_EQ(sizes->size(), 1u);
  EXPECT_EQ(sizes->front().width, 128);
  EXPECT_EQ(sizes->front().height, 128);
  auto picture = readPictureData(file.data(), file.size());
  ASSERT_TRUE(picture.ok()) << picture.error();
  EXPECT_EQ(picture->width(), 128);
  EXPECT_EQ(picture->height(), 128);
  EXPECT_GT(redOf(picture->pixel(16, 100)), 150u);
  EXPECT_GT(blueOf(picture->pixel(112, 100)), 150u);
}

}  // namespace
