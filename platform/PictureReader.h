// Picture decoding: turns a picture file into a Bitmap32, the reader being chosen by the
// file's content (its first bytes), whatever its name.
// Linux implementation: platform/qt/QtPictureReader.cpp; Windows: platform/win32/
// Win32PictureReader.cpp (WIC).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/PictureBudget.h"
#include "base/Result.h"
#include "graphics/Bitmap32.h"

namespace show {

// A box that a picture is meant to fill on the screen; 0 x 0 asks for no reduction.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// Width and height of a picture as it will be shown (after the orientation it records).
struct PictureInfo {
  int width = 0;
  int height = 0;
};

// True when `ext` (".jpg", "JPG", "tiff": the dot is optional, case is ignored) is one that
// picture files usually carry: BMP/DIB, ICO, JPEG (jpg, jpeg, jpe, jfif), PNG, GIF, TIFF
// (tif, tiff), WebP, AVIF, HEIC/HEIF (heic, heif, hif), JPEG XL (jxl). Only a hint for
// tools: readPicture goes by the content.
[[nodiscard]] bool isPictureExtension(std::string_view ext);

// Reads the picture's size from its header without decoding it. Fails for an unknown
// format, an unreadable header, or a picture over the picture budget (PictureBudget.h).
[[nodiscard]] Result<PictureInfo> readPictureInfo(const std::string& path);

// Decodes the file `path` with the reader its first bytes name (JPEG, PNG, GIF, BMP, ICO,
// TIFF, WebP on both systems; AVIF, HEIC/HEIF and JPEG XL on Linux, and on Windows where
// WIC has a codec for them), so a PNG called ".jpg" is read as the PNG it is. Of a GIF the
// first frame is read, of a TIFF or an icon the first picture. The orientation the file
// records is applied exactly once, so the result is upright; a picture with an embedded
// colour profile or colour signalling other than sRGB is converted to sRGB (Linux).
//
// The result is fully opaque: transparent parts of the file are laid over black.
//
// maxSize: when given and the picture is at least twice as large as it in both
// directions, the picture is decoded reduced by 2, 4 or 8 (the largest factor that keeps
// both sides at least as large as maxSize's), keeping its proportions. JPEG reduces while
// decoding (by the DCT), so this costs less time than a full decode and keeps a quarter of
// its memory or less; other formats are decoded whole and then scaled down, so only the
// picture kept is smaller. Pass it only when the picture will be drawn scaled to fit that
// box: a picture shown at its native size must be decoded whole.
//
// Errors: unknown format, file missing or unreadable, header over the picture budget,
// corrupt or truncated data. Never throws for bad input.
[[nodiscard]] Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize = {});

// As readPicture, with the same errors and the same pixels, but decoded into `out`, whose
// memory is reused when the picture fits it: freshly allocated memory costs as much to
// touch for the first time as decoding into it does. On failure `out` is left empty
// (0 x 0, its memory kept), never holding part of a picture.
[[nodiscard]] Status readPictureInto(const std::string& path, Bitmap32& out, PictureSize maxSize = {});

// The reduction readPicture applies: 1, 2, 4 or 8 for a width x height picture and a box
// of maxSize (1 when maxSize is 0 x 0 or not smaller than half the picture each way).
[[nodiscard]] constexpr int pictureReduction(int width, int height, PictureSize maxSize) {
  if (maxSize.width <= 0 || maxSize.height <= 0) return 1;
  int factor = 1;
  while (factor < 8 && width / (factor * 2) >= maxSize.width && height / (factor * 2) >= maxSize.height)
    factor *= 2;
  return factor;
}

}  // namespace show
