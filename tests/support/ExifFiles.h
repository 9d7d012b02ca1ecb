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
