// The formats Qt has no reader for, decoded with their own Debian libraries: HEIC/HEIF
// (libheif), AVIF (libavif) and JPEG XL (libjxl). Each takes the whole file in memory,
// checks the declared size against the picture budget before decoding, and returns the
// picture upright, opaque (transparent parts over black) and in sRGB.
#pragma once

#include <cstdint>
#include <span>

#include "base/PictureBudget.h"
#include "graphics/Bitmap32.h"
#include "platform/PictureReader.h"

namespace show {

// The shown size (after the file's rotation) without decoding the pixels.
[[nodiscard]] Result<PictureInfo> heifInfo(std::span<const std::uint8_t> file);
[[nodiscard]] Result<PictureInfo> avifInfo(std::span<const std::uint8_t> file);
[[nodiscard]] Result<PictureInfo> jxlInfo(std::span<const std::uint8_t> file);

// maxSize: reduced by the factor a JPEG's decode would be for that box (0 x 0: whole).
[[nodiscard]] Result<Bitmap32> decodeHeif(std::span<const std::uint8_t> file, PictureSize maxSize = {});
[[nodiscard]] Result<Bitmap32> decodeAvif(std::span<const std::uint8_t> file, PictureSize maxSize = {});
[[nodiscard]] Result<Bitmap32> decodeJxl(std::span<const std::uint8_t> file, PictureSize maxSize = {});

}  // namespace show
