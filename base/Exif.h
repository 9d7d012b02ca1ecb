// The few EXIF fields the player uses, read from the TIFF-structured block a camera writes
// (JPEG APP1, the PNG eXIf chunk, the WebP EXIF chunk, the HEIF Exif item).
#pragma once

#include <cstdint>
#include <span>

namespace show {

// The orientation tag (1..8) of the first IFD; 1 when the block is malformed, has no such
// tag, or holds a value outside 1..8. A leading "Exif\0\0" is skipped.
[[nodiscard]] int exifOrientation(std::span<const std::uint8_t> exif);

}  // namespace show
