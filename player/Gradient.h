// Two-colour gradient backgrounds in eight shapes, and the player's table that turns the
// package's GradientStyle (1..8) into the routine's style number.
//
// Style numbers: 1 vertical (horizontal bands top to bottom), 0 horizontal, 2 elliptic
// (concentric ellipses, Color1 outside), 3 rectangular (nested rectangles, Color1 at the
// border), 4 mirrored top and bottom, 5 mirrored left and right, 10 centre fan (1024 thin
// triangles round the centre), 12 diagonal fold. Every shape is a fixed number of bands;
// band i of N has, per channel, c1 + mulDiv(i, c2 - c1, N) truncated to a byte.
//
// Mirrored rows of styles 4 and 5: the bottom (right) band of step i is row H - i - 1
// (column W - i - 1), the exact mirror of row (column) i, so the last row carries Color1
// like the first and the picture is symmetric about its middle.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// GradientStyle 1..8 of the package -> style number of DrawGradient.
inline constexpr std::array<std::uint8_t, 8> kGradientStyleTable = {1, 0, 2, 3, 4, 5, 10, 12};

// The table lookup. A GradientStyle outside 1..8 (not produced by the package format or by
// the random switch) falls back to the first entry, the vertical gradient, so a damaged
// package still gets a background.
[[nodiscard]] std::uint8_t gradientStyleToStyle(int gradientStyle);

// Fills (0, 0)-(area.right, area.bottom) of canvas with the gradient. Colours are
// 0x00BBGGRR; their top byte is ignored. The shape is painted into an off-screen bitmap
// and copied onto canvas once (clipped to it), so the canvas never holds a half-painted
// gradient. Where a shape leaves pixels unpainted (styles 4 and 5 on an area less than two
// pixels high or wide, an unknown style number) they are opaque black, the colour of a
// fresh off-screen bitmap. An area without width or height leaves canvas untouched.
void drawGradient(Bitmap32& canvas, std::uint8_t style, std::uint32_t color1, std::uint32_t color2,
                  const Rect& area);

// The same, painting in scratch, which the caller keeps between fills, unless canvas is
// exactly the area and is painted in place: a fresh full-screen
// buffer costs tens of milliseconds of page faults on its first write, a reused one nothing.
void drawGradient(Bitmap32& canvas, std::uint8_t style, std::uint32_t color1, std::uint32_t color2,
                  const Rect& area, Bitmap32& scratch);

}  // namespace show
