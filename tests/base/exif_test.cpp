/*
 * Checks that a date taken is read from an EXIF block, and that the block is found inside JPEG,
 * PNG, WebP and TIFF data. The files are put together in memory, so each container's lengths and
 * byte order are spelled out here. exifBlockOf finds the block and exifDateTaken reads it, giving
 * an empty string when there is no usable date.
 */
#include "base/Exif.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ExifFiles.h"

namespace show {
namespace {

// A view, not a copy: the string must outlive the use of the span.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ExifDate, TheOriginalDateComesFirstAndImpossibleDatesAreNone) {
  const struct {
    std::string original, changed, expected;
  } cases[] = {
      {"2024:07:14 18:30:00", "2025:01:02 10:00:00", "2024-07-14"},
      {"", "2025:01:02 10:00:00", "2025-01-02"},                     // no Exif IFD: the file's date
      {"0000:00:00 00:00:00", "2025:01:02 10:00:00", "2025-01-02"},  // a clock never set
      {"2024:13:40 00:00:00", "    :  :     :  :  ", ""},
      {"2024-07-14 18:30:00", "", ""},  // not the EXIF way of writing it
  };
  for (const auto& c : cases) {
    // An empty date becomes 19 blanks, the length of "2025:01:02 10:00:00", so the field keeps its
    // size.
    const std::string block =
        exifBlockWithDates(c.original, c.changed.empty() ? std::string(19, ' ') : c.changed);
    EXPECT_EQ(exifDateTaken(bytes(block)), c.expected) << c.original << " / " << c.changed;
    EXPECT_EQ(exifDateTaken(bytes(std::string("Exif\0\0", 6) + block)), c.expected) << "with the JPEG prefix";
  }
  // Cut anywhere, the block gives no date and reads nothing past its end.
  const std::string block = exifBlockWithDates("2024:07:14 18:30:00", "2025:01:02 10:00:00");
  // A date takes 20 bytes with its closing zero. Every cut drops more than that from the end, so
  // the original date may no longer appear, while the changed date may where it survives whole.
  for (std::size_t n = 0; n < block.size() - 20; ++n) {
    const std::string cut = block.substr(0, n);
    const std::string date = exifDateTaken(bytes(cut));
    EXPECT_TRUE(date.empty() || date == "2025-01-02") << n;
  }
  EXPECT_EQ(exifDateTaken(bytes(exifBlock(6))), "");
}

TEST(ExifDate, TheBlockIsFoundInJpegPngWebpAndTiff) {
  const std::string block = exifBlockWithDates("2024:07:14 18:30:00", "2025:01:02 10:00:00");
  const std::string jpeg = jpegWithExif(std::string("\xFF\xD8\xFF\xD9", 4), 1);
  EXPECT_EQ(exifOrientation(exifBlockOf(bytes(jpeg))), 1);
  EXPECT_FALSE(exifBlockOf(bytes(jpeg)).empty());
  // The segment length is big-endian and counts its own two bytes and the six of the prefix, hence
  // + 8: a block of 300 bytes gives 308, written as 1 and 52.
  const std::string jpegDated = std::string("\xFF\xD8\xFF\xE1", 4) + char((block.size() + 8) >> 8) +
                                char((block.size() + 8) & 255) + std::string("Exif\0\0", 6) + block +
                                "\xFF\xD9";
  EXPECT_EQ(exifDateTaken(exifBlockOf(bytes(jpegDated))), "2024-07-14");

  auto be32 = [](std::size_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // Each chunk is length, type, data and checksum. The checksums are left zero, so finding the
  // block must not depend on them.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(0) + "IHDR" + be32(0) +
                          be32(block.size()) + "eXIf" + block + be32(0);
  EXPECT_EQ(exifDateTaken(exifBlockOf(bytes(png))), "2024-07-14");

  auto le32 = [](std::size_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // WebP lengths are little-endian. The RIFF size is left at 0, so the search must go by the real
  // length of the data.
  const std::string webp = "RIFF" + le32(0) + "WEBPVP8X" + le32(0) + "EXIF" + le32(block.size()) + block;
  EXPECT_EQ(exifDateTaken(exifBlockOf(bytes(webp))), "2024-07-14");

  EXPECT_EQ(exifDateTaken(exifBlockOf(bytes(block))), "2024-07-14");  // a TIFF file is the block
  EXPECT_TRUE(exifBlockOf(bytes("GIF89a")).empty());
  EXPECT_TRUE(exifBlockOf(bytes(std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6))).empty());  // length past the end
}

}  // namespace
}  // namespace show
