/*
 * Names a picture's format from its first bytes and decides from declared dimensions and file size
 * whether it may be decoded. checkPictureBudget applies absolute limits first, then the
 * pixels-per-byte ratio that maxPixelsPerByte gives for the format. Nothing here keeps state;
 * results depend on the arguments alone.
 */
#include "base/PictureBudget.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace show {

// Formats without a case of their own, Unknown included, get the loosest ratio.
std::int64_t maxPixelsPerByte(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return 256;
    case PictureFormat::Gif:
      return 4096;
    default:
      return 65536;
  }
}

Status checkPictureBudget(PictureFormat format, std::int64_t width, std::int64_t height,
                          std::int64_t fileBytes) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) return fail("picture declares no pixels (" + size + ")");
  // The sides are tested before multiplying, so the product is at most 10^12 and can't overflow 64
  // bits.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    return fail("picture of " + size + " pixels is over the size limit");
  const std::int64_t pixels = width * height;
  // A fileBytes of zero or less counts as 1, which avoids dividing by zero. The quotient is
  // truncated: a 6000 x 4000 BMP (24,000,000 pixels) passes at 93,386 bytes, quotient 256, and
  // fails at 93,385, quotient 257.
  if (pixels > kPixelsPerByteFloor &&
      pixels / std::max<std::int64_t>(fileBytes, 1) > maxPixelsPerByte(format))
    return fail(std::string(pictureFormatName(format)) + " picture of " + size + " pixels in a file of " +
                std::to_string(fileBytes) + " bytes declares more pixels than its data can hold");
  return success();
}

namespace {

// strlen ends at the first NUL, so signatures containing zero bytes need at() checks in the
// caller.
bool startsWith(std::span<const std::uint8_t> head, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return head.size() >= at + n && std::memcmp(head.data() + at, text, n) == 0;
}

// ISO base media files ('ftyp' first): the major brand and the compatible brands tell
// AVIF from HEIC. A file naming both (a HEIF container with an AV1 picture) is AVIF.
PictureFormat isoMediaFormat(std::span<const std::uint8_t> head) {
  if (head.size() < 16 || !startsWith(head, 4, "ftyp")) return PictureFormat::Unknown;
  const std::size_t boxSize = std::size_t(head[0]) << 24 | std::size_t(head[1]) << 16 |
                              std::size_t(head[2]) << 8 | std::size_t(head[3]);
  // Brands are read only within both the box and head. The floor of 16 still covers the major
  // brand when the size field is 0 or 1.
  const std::size_t end = std::min(head.size(), std::max<std::size_t>(boxSize, 16));
  bool heif = false;
  for (std::size_t at = 8; at + 4 <= end; at += 4) {
    if (at == 12) continue;  // the minor version
    if (startsWith(head, at, "avif") || startsWith(head, at, "avis")) return PictureFormat::Avif;
    // Only noted, not returned, because a later brand may still be AVIF.
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
      if (startsWith(head, at, brand)) heif = true;
  }
  return heif ? PictureFormat::Heif : PictureFormat::Unknown;
}

}  // namespace

PictureFormat sniffPictureFormat(std::span<const std::uint8_t> head) {
  // Past the end this gives -1, which equals no byte, so input too short for a test fails it.
  auto at = [&](std::size_t i) { return i < head.size() ? head[i] : -1; };
  if (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return PictureFormat::Jpeg;
  if (startsWith(head, 0, "\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  if (startsWith(head, 0, "GIF87a") || startsWith(head, 0, "GIF89a")) return PictureFormat::Gif;
  if (startsWith(head, 0, "BM") && head.size() >= 18) return PictureFormat::Bmp;
  if (startsWith(head, 0, "II*") && at(3) == 0) return PictureFormat::Tiff;
  if (startsWith(head, 0, "MM") && at(2) == 0 && at(3) == '*') return PictureFormat::Tiff;
  if (startsWith(head, 0, "RIFF") && startsWith(head, 8, "WEBP")) return PictureFormat::WebP;
  if (at(0) == 0xFF && at(1) == 0x0A) return PictureFormat::Jxl;
  // The container opens with a box of length 12, whose zero bytes startsWith can't match.
  if (startsWith(head, 4, "JXL \r\n\x87\n") && at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == 12)
    return PictureFormat::Jxl;
  if (const PictureFormat iso = isoMediaFormat(head); iso != PictureFormat::Unknown) return iso;
  // Icons have no magic of their own: reserved 0, type 1, and a count of 1..255 pictures.
  if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0 && at(5) == 0 && at(4) > 0)
    return PictureFormat::Ico;
  return PictureFormat::Unknown;
}

bool isUsualPictureExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e(ext);
  // The cast matters: std::tolower is undefined for negative char values.
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  static constexpr const char* table[] = {"bmp", "dib",  "ico",  "jpg",  "jpeg", "jpe",  "jfif", "png", "gif",
                                          "tif", "tiff", "webp", "avif", "heic", "heif", "hif",  "jxl"};
  for (const char* name : table)
    if (e == name) return true;
  return false;
}

const char* pictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Ico:
      return "ICO";
    case PictureFormat::Tiff:
      return "TIFF";
    case PictureFormat::WebP:
      return "WebP";
    case PictureFormat::Avif:
      return "AVIF";
    case PictureFormat::Heif:
      return "HEIF";
    case PictureFormat::Jxl:
      return "JPEG XL";
    case PictureFormat::Unknown:
      // Ends at the shared return, as would a value with no case.
      break;
  }
  return "unknown";
}

}  // namespace show
