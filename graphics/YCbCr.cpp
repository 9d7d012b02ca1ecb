#include "graphics/YCbCr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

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

// The mean of plane[x0..x1) x [y0..y1), rounded.
inline std::uint8_t blockMean(const std::uint8_t* plane, std::size_t stride, int x0, int x1, int y0, int y1) {
  unsigned sum = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = plane + std::size_t(y) * stride;
    for (int x = x0; x < x1; ++x) sum += row[x];
  }
  const unsigned n = unsigned((x1 - x0) * (y1 - y0));
  return std::uint8_t((sum + n / 2) / n);
}

void convertRows(const YCbCrPlanes& p, const Tables& t, int factor, Bitmap32& out, int firstRow, int endRow) {
  const int outW = out.width();
  const auto n = static_cast<std::size_t>(outW);
  std::vector<std::uint8_t> ys(n), cbs(n), crs(n);
  const int chromaW = (p.width + (1 << p.chromaShiftX) - 1) >> p.chromaShiftX;
  const int chromaH = (p.height + (1 << p.chromaShiftY) - 1) >> p.chromaShiftY;
  for (int oy = firstRow; oy < endRow; ++oy) {
    const int y0 = oy * factor, y1 = std::min(y0 + factor, p.height);
    const int cy0 = y0 >> p.chromaShiftY, cy1 = std::min(((y1 - 1) >> p.chromaShiftY) + 1, chromaH);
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
    for (int ox = 0; ox < outW; ++ox) {
      const int x0 = ox * factor, x1 = std::min(x0 + factor, p.width);
      const int cx0 = x0 >> p.chromaShiftX, cx1 = std::min(((x1 - 1) >> p.chromaShiftX) + 1, chromaW);
      ys[std::size_t(ox)] = blockMean(p.y, p.yStride, x0, x1, y0, y1);
      cbs[std::size_t(ox)] = blockMean(p.cb, p.cStride, cx0, cx1, cy0, cy1);
      crs[std::size_t(ox)] = blockMean(p.cr, p.cStride, cx0, cx1, cy0, cy1);
    }
    Pixel* dst = out.scanLine(oy);
    for (int x = 0; x < outW; ++x) {
      const int luma = t.y[ys[std::size_t(x)]], cb = cbs[std::size_t(x)], cr = crs[std::size_t(x)];
      dst[x] = 0xFF000000u | channel(luma + t.rFromCr[std::size_t(cr)]) << 16 |
               channel(luma + t.gFromCb[std::size_t(cb)] + t.gFromCr[std::size_t(cr)]) << 8 |
               channel(luma + t.bFromCb[std::size_t(cb)]);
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
  const Tables tables = tablesFor(coding);
  // A picture of a few megapixels is shared with a second thread: the decoder before this
  // ran on one, and a slide made ahead should not wait on the conversion alone.
  const int rows = out.height();
  if (std::int64_t(out.width()) * rows < 1'000'000 || std::thread::hardware_concurrency() < 2) {
    convertRows(p, tables, factor, out, 0, rows);
    return;
  }
  const int half = rows / 2;
  std::thread second;
  try {
    second = std::thread([&] { convertRows(p, tables, factor, out, half, rows); });
  } catch (const std::system_error&) {
    convertRows(p, tables, factor, out, 0, rows);  // no thread to be had: all of it here
    return;
  }
  convertRows(p, tables, factor, out, 0, half);
  second.join();
}

}  // namespace show
