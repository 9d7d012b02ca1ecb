// Bringing a decoded picture's colours into sRGB, the space the screen is assumed to show,
// with Little CMS. A picture with no profile, or with one that maps onto sRGB anyway, keeps
// its pixels exactly, so today's pictures look the same to the bit.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/Bitmap32.h"

namespace show {

// Converts picture (opaque 8-bit RGB) from the colour space of an embedded ICC profile.
// A profile Little CMS cannot read, or not an RGB one, leaves the picture as it is.
void convertIccToSrgb(Bitmap32& picture, std::span<const std::uint8_t> icc);

// The same for colour signalled by code points (ITU-T H.273: colour primaries and transfer
// characteristics, as AVIF, HEIF and JPEG XL carry them). Unspecified values, and sRGB or
// BT.709 primaries with an sRGB-like transfer, leave the picture as it is.
void convertCicpToSrgb(Bitmap32& picture, int primaries, int transfer);

// True for the transfer characteristics of HDR pictures: PQ (16) and HLG (18).
[[nodiscard]] bool isHdrTransfer(int transfer);

// Tone-maps an HDR picture into 8-bit sRGB: `samples` holds width x height RGBA quadruples
// of 16-bit values (only RGB read) from 0 to maxValue, `rowSamples` values per row, with
// `primaries` and `transfer` (PQ or HLG) as signalled. SDR white (203 cd/m2) stays close
// to white, brighter parts are compressed smoothly up to kHdrPeak instead of being clipped,
// and colours outside sRGB are brought in. out is given its size.
void toneMapHdrToSrgb(const std::uint16_t* samples, std::size_t rowSamples, int width, int height,
                      unsigned maxValue, int primaries, int transfer, Bitmap32& out);

// The brightest light, in cd/m2, that tone mapping keeps apart from white: the peak HLG is
// graded for and what phone HDR photos reach.
inline constexpr double kHdrPeak = 1000.0;

}  // namespace show
