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

}  // namespace show
