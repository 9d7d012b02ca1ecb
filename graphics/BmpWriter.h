// A 24-bit BMP writer with no toolkit behind it, for the wallpaper command: the desktop
// takes a plain bottom-up, uncompressed BMP everywhere, and the player must not need a
// picture library to write one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "base/Result.h"

namespace show {

// The file's bytes: BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, then the rows bottom-up,
// three bytes per pixel (blue, green, red), each row padded to four bytes. Alpha is
// dropped. An empty bitmap gives an empty vector.
[[nodiscard]] std::vector<std::uint8_t> encodeBmp24(const Bitmap32& bitmap);

// Writes encodeBmp24's bytes to `path`, replacing the file. Fails for an empty bitmap or
// when the file cannot be written completely.
[[nodiscard]] Status writeBmp24(const Bitmap32& bitmap, const std::string& path);

}  // namespace show
