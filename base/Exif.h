// The few EXIF fields the player uses, read from the TIFF-structured block a camera writes
// (JPEG APP1, the PNG eXIf chunk, the WebP EXIF chunk, the HEIF Exif item).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace show {

// The orientation tag (1..8) of the first IFD; 1 when the block is malformed, has no such
// tag, or holds a value outside 1..8. A leading "Exif\0\0" is skipped.
[[nodiscard]] int exifOrientation(std::span<const std::uint8_t> exif);

// The day the photo was taken, as "YYYY-MM-DD": the Exif IFD's DateTimeOriginal, else
// IFD0's DateTime. Empty when the block is malformed, has neither, or holds a date that is
// no calendar day (cameras write "0000:00:00 00:00:00" when their clock was never set).
[[nodiscard]] std::string exifDateTaken(std::span<const std::uint8_t> exif);

// The EXIF block a picture file carries, found from its first bytes: a JPEG's APP1
// "Exif" segment, a PNG's eXIf chunk, a WebP's EXIF chunk, or a TIFF file as a whole.
// Empty when there is none in `file` (give at least the first 256 KiB).
[[nodiscard]] std::span<const std::uint8_t> exifBlockOf(std::span<const std::uint8_t> file);

}  // namespace show
