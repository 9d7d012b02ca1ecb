#include "graphics/YCbCr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>

namespace show {

bool ycbcrWeights(int matrixCoefficients, YCbCrCoding& coding) {
  switch (matrixCoefficients) {
    case 1:  // BT.709
      coding.kr = 0.2126, coding.kb = 0.0722;
      return true;
    case 2:  // unspecified: read as BT.601, the usual reading of a file that says nothing
    case 5:
    case 6:  // BT.601 (625 and 525 lines)
      coding.kr = 0.299, coding.kb = 0.114;
      return true;
    case 4:  // FCC
      coding.kr = 0.30, coding.kb = 0.11;
      return true;
    case 7:  // SMPTE 240M
      coding.kr = 0.212, coding.kb = 0.087;
      return true;
    case 9:  // BT.2020 non-constant luminance
      coding.kr = 0.2627, coding.kb = 0.0593;
      return true;
    default:
      return false;
  }
}

namespace {

constexpr int kShift = 16;

// Each sample's share of each channel, in 16-bit fixed point, looked up per pixel.
struct Tables {
  std::array<int, 256> y, rFromCr, gFromCb, gFromCr, bFromCb;
};

Tables tablesFor(const YCbCrCoding& c) {
  Tables t;
  const double kg = 1.0 - c.kr - c.kb;
  const double yScale = c.fullRange ? 1.0 : 255.0 / 219.0, yOffset = c.fullRange ? 0.0 : 16.0;
  const double cScale = c.fullRange ? 1.0 : 255.0 / 224.0;
  const double one = double(1 << kShift);
  for (int v = 0; v < 256; ++v) {
    const double luma = (v - yOffset) * yScale, chroma = (v - 128) * cScale;
    t.y[std::size_t(v)] = int(std::lround(luma * one)) + (1 << (kShift - 1));  // rounding folded in
    t.rFromCr[std::size_t(v)] = int(std::lround(2 * (1 - c.kr) * chroma * one));
    t.bFromCb[std::size_t(v)] = int(std::lround(2 * (1 - c.kb) * chroma * one));
    t.gFromCb[std::size_t(v)] = int(std::lround(-2 * c.kb * (1 - c.kb) / kg * chroma * one));
    t.gFromCr[std::size_t(v)] = int(std::lround(-2 * c.kr * (1 - c.kr) / kg * chroma * one));
  }
  return t;
}

inline std::uint32_t channel(int fixed) {
  return std::uint32_t(std::clamp(fixed >> kShift, 0, 255));
}

// The mean over the luma pixels [x0..x1) x [y0..y1) of a plane subsampled by 2^shiftX across
// and 2^shiftY down (0 and 0 for the luma itself): each sample weighs as many pixels as it
// stands for in the block, so a last sample covering a single column counts once.
inline float blockMean(const std::uint8_t* plane, std::size_t stride, int shiftX, int shiftY, int x0, int x1,
                       int y0, int y1) {
  const int cx0 = x0 >> shiftX, cx1 = ((x1 - 1) >> shiftX) + 1, cy0 = y0 >> shiftY,
            cy1 = ((y1 - 1) >> shiftY) + 1;
  const int maskX = (1 << shiftX) - 1, maskY = (1 << shiftY) - 1;
  unsigned sum = 0;
  if (((x0 | x1) & maskX) == 0 && ((y0 | y1) & maskY) == 0) {
    // Every sample wholly inside the block (always so for the luma): a plain mean.
    for (int cy = cy0; cy < cy1; ++cy) {
      const std::uint8_t* row = plane + std::size_t(cy) * stride;
      for (int cx = cx0; cx < cx1; ++cx) sum += row[cx];
    }
    return float(sum) / float((cx1 - cx0) * (cy1 - cy0));
  }
  for (int cy = cy0; cy < cy1; ++cy) {
    const unsigned wy = unsigned(std::min(y1, (cy + 1) << shiftY) - std::max(y0, cy << shiftY));
    const std::uint8_t* row = plane + std::size_t(cy) * stride;
    unsigned rowSum = 0;
    for (int cx = cx0; cx < cx1; ++cx)
      rowSum += row[cx] * unsigned(std::min(x1, (cx + 1) << shiftX) - std::max(x0, cx << shiftX));
    sum += rowSum * wy;
  }
  return float(sum) / float((x1 - x0) * (y1 - y0));
}

inline std::uint32_t channel(float v) {
  return std::uint32_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// The same coding as factors on unrounded samples: a reduced pixel is converted from its
// block's exact means, so it is the mean of the pixels' colours and not a byte's step off.
struct Factors {
  float yScale, yOffset, cScale, rFromCr, gFromCb, gFromCr, bFromCb;
};

Factors factorsFor(const YCbCrCoding& c) {
  const double kg = 1.0 - c.kr - c.kb;
  const double cScale = c.fullRange ? 1.0 : 255.0 / 224.0;
  return {float(c.fullRange ? 1.0 : 255.0 / 219.0),
          float(c.fullRange ? 0.0 : 16.0),
          float(cScale),
          float(2 * (1 - c.kr)),
          float(-2 * c.kb * (1 - c.kb) / kg),
          float(-2 * c.kr * (1 - c.kr) / kg),
          float(2 * (1 - c.kb))};
}

void convertRows(const YCbCrPlanes& p, const YCbCrCoding& coding, int factor, Bitmap32& out, int firstRow,
                 int endRow) {
  const int outW = out.width();
  const Tables t = tablesFor(coding);
  const Factors f = factorsFor(coding);
  for (int oy = firstRow; oy < endRow; ++oy) {
    const int y0 = oy * factor, y1 = std::min(y0 + factor, p.height);
    const int cy0 = y0 >> p.chromaShiftY;
    if (factor == 1) {
      const std::uint8_t* yRow = p.y + std::size_t(y0) * p.yStride;
      const std::uint8_t* cbRow = p.cb + std::size_t(cy0) * p.cStride;
      const std::uint8_t* crRow = p.cr + std::size_t(cy0) * p.cStride;
      Pixel* dst = out.scanLine(oy);
      for (int x = 0; x < outW; ++x) {
        const int cx = x >> p.chromaShiftX;
        const int luma = t.y[yRow[x]], cb = cbRow[cx], cr = crRow[cx];
        dst[x] = 0xFF000000u | channel(luma + t.rFromCr[std::size_t(cr)]) << 16 |
                 channel(luma + t.gFromCb[std::size_t(cb)] + t.gFromCr[std::size_t(cr)]) << 8 |
                 channel(luma + t.bFromCb[std::size_t(cb)]);
      }
      continue;
    }
    Pixel* dst = out.scanLine(oy);
    if (factor == 2 && p.chromaShiftX == 1 && p.chromaShiftY == 1) {
      // Halved 4:2:0, a phone photo for a screen half its size: each block is one chroma
      // sample's own, so only the luma is averaged. A last odd row or column is counted
      // twice, which leaves its mean as it is.
      const std::uint8_t* r0 = p.y + std::size_t(y0) * p.yStride;
      const std::uint8_t* r1 = y1 - y0 == 2 ? r0 + p.yStride : r0;
      const std::uint8_t* cbRow = p.cb + std::size_t(cy0) * p.cStride;
      const std::uint8_t* crRow = p.cr + std::size_t(cy0) * p.cStride;
      for (int ox = 0; ox < outW; ++ox) {
        const int x0 = 2 * ox, x1 = x0 + 1 < p.width ? x0 + 1 : x0;
        const float mean = float(r0[x0] + r0[x1] + r1[x0] + r1[x1]) * 0.25f;
        const float luma = (mean - f.yOffset) * f.yScale;
        const float cb = (float(cbRow[ox]) - 128.0f) * f.cScale, cr = (float(crRow[ox]) - 128.0f) * f.cScale;
        dst[ox] = 0xFF000000u | channel(luma + f.rFromCr * cr) << 16 |
                  channel(luma + f.gFromCb * cb + f.gFromCr * cr) << 8 | channel(luma + f.bFromCb * cb);
      }
      continue;
    }
    for (int ox = 0; ox < outW; ++ox) {
      const int x0 = ox * factor, x1 = std::min(x0 + factor, p.width);
      const int sx = p.chromaShiftX, sy = p.chromaShiftY;
      const float luma = (blockMean(p.y, p.yStride, 0, 0, x0, x1, y0, y1) - f.yOffset) * f.yScale;
      const float cb = (blockMean(p.cb, p.cStride, sx, sy, x0, x1, y0, y1) - 128.0f) * f.cScale;
      const float cr = (blockMean(p.cr, p.cStride, sx, sy, x0, x1, y0, y1) - 128.0f) * f.cScale;
      dst[ox] = 0xFF000000u | channel(luma + f.rFromCr * cr) << 16 |
                channel(luma + f.gFromCb * cb + f.gFromCr * cr) << 8 | channel(luma + f.bFromCb * cb);
    }
  }
}

}  // namespace

void ycbcrToPicture(const YCbCrPlanes& p, const YCbCrCoding& coding, int factor, Bitmap32& out) {
  if (p.width <= 0 || p.height <= 0 || factor < 1 || !p.y || !p.cb || !p.cr) {
    out.setSize(0, 0);
    return;
  }
  out.setSize((p.width + factor - 1) / factor, (p.height + factor - 1) / factor);
  // A picture of a few megapixels is shared with a second thread: the decoder before this
  // ran on one, and a slide made ahead should not wait on the conversion alone.
  const int rows = out.height();
  if (std::int64_t(out.width()) * rows < 1'000'000 || std::thread::hardware_concurrency() < 2) {
    convertRows(p, coding, factor, out, 0, rows);
    return;
  }
  const int half = rows / 2;
  std::thread second;
  try {
    second = std::thread([&] { convertRows(p, coding, factor, out, half, rows); });
  } catch (const std::system_error&) {
    convertRows(p, coding, factor, out, 0, rows);  // no thread to be had: all of it here
    return;
  }
  convertRows(p, coding, factor, out, 0, half);
  second.join();
}

}  // namespace show
