// The one rule for how large a picture may be before anything of it is decoded: every
// picture decoder (and the checks on other files that hold pictures) asks the same
// questions here, with the size a header declares and the size of the file it came in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace show {

// A picture over this many pixels, or with a side longer than kMaxPictureSide, is refused
// before anything is decoded or allocated: about 341 MiB of ARGB, the decompression-bomb
// limit that trusted image libraries apply. Phone photos of 48-50 MP (200 MiB) pass.
inline constexpr std::int64_t kMaxPicturePixels = 89'478'485;
inline constexpr int kMaxPictureSide = 1'000'000;

// Below this many pixels (64 MiB of ARGB) a picture is never refused for its file size: a
// flat-colour background of any common screen size is tiny on disk and harmless in memory.
inline constexpr std::int64_t kPixelsPerByteFloor = 4096LL * 4096;

// What formats' coding can reach, in pixels per byte of file, for a complete picture.
// Measured on flat-colour 6000 x 4000 pictures (the most compressible real content):
// JPEG 36, RLE8 BMP 119, GIF 1,445, WebP lossy 561, PNG 7,500, JPEG XL 7,300, lossless
// WebP 24,500. A real photo lies between 1 and 20. So a BMP over 256 pixels per byte (RLE
// codes hold at most 255 pixels in 2 bytes), a GIF over 4,096 (12-bit LZW codes stand for
// at most about 4,000 pixels each, 2,700 per byte) or anything else over 65,536 declares
// pixels that its data cannot hold: the rest would be invented, the memory spent all the
// same.
enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Ico, Tiff, WebP, Avif, Heif, Jxl };

[[nodiscard]] std::int64_t maxPixelsPerByte(PictureFormat format);

// success when a width x height picture of this format, in a file of fileBytes bytes, may be
// decoded; otherwise a message saying which limit it breaks (no file name).
[[nodiscard]] Status checkPictureBudget(PictureFormat format, std::int64_t width, std::int64_t height,
                                        std::int64_t fileBytes);

// The format the first bytes of a file show (at least 32 of them, when the file has them),
// whatever the file's name: JPEG, PNG, GIF, BMP, ICO, TIFF, WebP (RIFF), AVIF and HEIC/HEIF
// (ISO media 'ftyp' brands), JPEG XL (bare codestream or container).
[[nodiscard]] PictureFormat sniffPictureFormat(std::span<const std::uint8_t> head);

// True for the extensions picture files usually carry (dot optional, any case): bmp, dib,
// ico, jpg, jpeg, jpe, jfif, png, gif, tif, tiff, webp, avif, heic, heif, hif, jxl.
[[nodiscard]] bool isUsualPictureExtension(std::string_view ext);

// "JPEG", "PNG", ... for messages.
[[nodiscard]] const char* pictureFormatName(PictureFormat format);

}  // namespace show
