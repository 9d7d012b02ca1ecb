// Drawing operations of the 32-bit bitmap pack that composition and the effects use:
// alpha blending with a master alpha, the opaque-alpha reset, the mask's alpha, and the
// bilinear scaled draw. The plain copies (copyRect, draw) live in Bitmap32.h.
//
// Arithmetic: every division by 255 is rounded to nearest ((x + 128) * 257 >> 16, which
// equals round(x / 255) for 0 <= x <= 255 * 255), so the loops stay free of division and
// the compiler vectorises them.
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// Sets the alpha byte of every pixel to 255.
void makeOpaque(Bitmap32& b);

// Source-over blend of the whole of src with its top-left corner at (x, y), clipped to dst.
// Per pixel the opacity is a = round(masterAlpha * source alpha / 255); each colour
// channel becomes round((s * a + d * (255 - a)) / 255), which is d + (s - d) * a / 255
// rounded, and the alpha becomes round((255 * a + dA * (255 - a)) / 255). So an opaque
// source at master alpha 255 replaces the destination, master alpha 0 leaves it as it is,
// and blending onto an opaque destination keeps it opaque. masterAlpha above 255 counts
// as 255.
void blendDraw(Bitmap32& dst, int x, int y, const Bitmap32& src, unsigned masterAlpha = 255);

// The cross-fade frame in one pass: every byte of dst (alpha included) becomes
// round((t * a + b * (255 - a)) / 255) of top's and bottom's, which is a copy of bottom
// with an opaque top blendDraw-n over it at master alpha a. All three are clipped to their
// common size. Only the rows firstRow..endRow-1 are written (the full-frame effects share a
// frame out among threads in row bands).
void mixOpaque(Bitmap32& dst, const Bitmap32& bottom, const Bitmap32& top, unsigned masterAlpha,
               int firstRow = 0, int endRow = 1 << 30);

// The fade-to-black frame in one pass: every byte of dst (alpha included) becomes
// round(s * a / 255) of src's, which is blendDraw of an opaque src at master alpha a onto a
// frame cleared to 0. Clipped to the common size; only the rows firstRow..endRow-1.
void scaleDraw(Bitmap32& dst, const Bitmap32& src, unsigned masterAlpha, int firstRow = 0,
               int endRow = 1 << 30);

// The slide composition's mask step: the alpha of every pixel of layer becomes the blue
// channel of the mask pixel at the same place (over the part both bitmaps cover).
void alphaFromMaskBlue(Bitmap32& layer, const Bitmap32& mask);

// Opaque scaled draw with bilinear filtering: srcRect of src is stretched onto dstRect of
// dst (all four channels are interpolated and replace the destination). Destination pixel
// centres are mapped onto the source rectangle (centre to centre) and the four nearest
// source pixels are weighted with 8-bit fractions; samples beyond the source rectangle's
// edge (or the bitmap's) repeat the edge pixel. Parts of dstRect outside dst are skipped.
// Empty rectangles draw nothing.
void drawBilinear(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect);

// drawBilinear from a fractional window of src: dstRect's pixel centres map linearly onto
// srcRect, so moving srcRect by a fraction of a pixel moves the picture on the screen by as
// much. The window is placed to 1/65536 pixel and the weights are 8-bit, so a move of
// 1/256 pixel changes every weight by one step; the portable and AVX2 paths give the same
// bytes. Samples near the window's edge use the picture's pixels beyond it where there are
// some (the window is a view of the picture, not a picture of its own); samples beyond
// src's edge repeat the edge pixel. Parts of dstRect outside dst are skipped, and only the
// rows firstRow..endRow-1 are written (the bytes do not depend on how a frame is split into
// row bands). An empty or non-finite window, or one beyond 2^23 pixels, draws nothing. A
// motion frame of a moving picture; a whole-pixel window of the whole of src gives
// drawBilinear's bytes.
void drawBilinearWindow(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const RectF& srcRect,
                        int firstRow = 0, int endRow = 1 << 30);

// A slide cut out by its mask: the whole of src and the whole of mask are both stretched
// bilinearly onto dstRect, the mask's blue channel becomes the picture's alpha, and the
// result is blendDraw-n onto dst. The same pixels as those three steps through full-size
// layers, in one pass over the rows. An empty mask draws nothing.
void drawBilinearMasked(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Bitmap32& mask);

}  // namespace show
