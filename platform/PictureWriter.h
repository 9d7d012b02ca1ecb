// Writing pictures for tools and tests: frames of `showtool effect` and `render`, fixtures,
// and the generated art of the demo show. (The wallpaper's BMP is written by the portable
// graphics/BmpWriter.h instead, so the player needs no toolkit for it.)
// Linux implementation: platform/qt/QtPictureWriter.cpp.
#pragma once

#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "base/Result.h"

namespace show {

// Writes the bitmap as a PNG, keeping its alpha channel (0xAARRGGBB, not premultiplied).
// Overwrites the file. Fails when the file cannot be written.
[[nodiscard]] Status writePng(const Bitmap32& bitmap, const std::string& path);

// Writes the bitmap in the format named by the path's extension: .png, .jpg/.jpeg (at
// `quality`, 0..100), .bmp (24-bit), .tif/.tiff, .ico (at most 256 x 256), .gif (the
// colours reduced to a 256-colour palette). Alpha is dropped in every format but PNG and
// ICO. Fails for any other extension or when the file cannot be written.
[[nodiscard]] Status writePicture(const Bitmap32& bitmap, const std::string& path, int quality = 90);

// True when writePicture writes files with extension `ext` (".jpg", "JPG": the dot is
// optional, case is ignored) on this system.
[[nodiscard]] bool writesPictureExtension(std::string_view ext);

}  // namespace show
