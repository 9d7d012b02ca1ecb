// Test pictures that record an EXIF orientation, written by hand so no tool decides it.
#pragma once

#include <string>

// A little-endian TIFF block whose first IFD holds only the orientation tag (any value,
// in range or not).
inline std::string exifBlock(int orientation) {
  std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2);
  tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);
  tiff += char(orientation & 255) + std::string(1, char(orientation >> 8)) + std::string("\0\0", 2);
  return tiff + std::string(4, '\0');
}

// A JPEG with an Exif APP1 segment recording `orientation` right after its SOI marker.
inline std::string jpegWithExif(const std::string& jpeg, int orientation) {
  const std::string payload = std::string("Exif\0\0", 6) + exifBlock(orientation);
  const std::size_t len = payload.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + char(len >> 8) + char(len & 255) + payload + jpeg.substr(2);
}

// A big-endian TIFF block with DateTime in its first IFD and, when `original` is not empty,
// DateTimeOriginal in an Exif IFD that the first IFD points at. Dates as cameras write
// them ("2024:07:14 18:30:00"), 19 characters.
inline std::string exifBlockWithDates(const std::string& original, const std::string& changed) {
  auto be16 = [](unsigned v) { return std::string{char(v >> 8), char(v & 255)}; };
  auto be32 = [&](unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); };
  auto ascii = [&](unsigned tag, unsigned offset) { return be16(tag) + be16(2) + be32(20) + be32(offset); };
  // Header 8, IFD0 at 8 with two entries (2 + 24 + 4 = 30), Exif IFD at 38 with one entry
  // (2 + 12 + 4 = 18), then the strings at 56 and 76.
  std::string tiff = std::string("MM\0*", 4) + be32(8);
  tiff += be16(2) + ascii(0x0132, 56) + be16(0x8769) + be16(4) + be32(1) + be32(original.empty() ? 0 : 38) +
          be32(0);
  tiff += be16(1) + ascii(0x9003, 76) + be32(0);
  tiff += changed + std::string(1, '\0') + original + std::string(20 - original.size(), '\0');
  return tiff;
}
