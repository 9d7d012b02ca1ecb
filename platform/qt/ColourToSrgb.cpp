#include "platform/qt/ColourToSrgb.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace show {
namespace {

// Silences Little CMS: a broken profile is reported by the calls that fail.
void quietErrors(cmsContext, cmsUInt32Number, const char*) {}

// Applies in -> sRGB to every pixel, unless the transform changes no sample colour by more
// than one step (a profile that is sRGB under another name).
void transformFrom(Bitmap32& picture, cmsHPROFILE in) {
  if (!in) return;
  cmsSetLogErrorHandler(quietErrors);
  if (cmsGetColorSpace(in) != cmsSigRgbData) {
    cmsCloseProfile(in);
    return;
  }
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(in);
  cmsCloseProfile(srgb);
  if (!t) return;
  Pixel samples[27], mapped[27];
  int n = 0;
  for (unsigned r : {0u, 128u, 255u})
    for (unsigned g : {0u, 128u, 255u})
      for (unsigned b : {0u, 128u, 255u}) samples[n++] = 0xFF000000u | r << 16 | g << 8 | b;
  cmsDoTransform(t, samples, mapped, 27);
  bool same = true;
  for (int i = 0; i < 27 && same; ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int(samples[i] >> shift & 255) - int(mapped[i] >> shift & 255)) > 1) same = false;
  if (!same)
    for (int y = 0; y < picture.height(); ++y)
      cmsDoTransform(t, picture.scanLine(y), picture.scanLine(y), cmsUInt32Number(picture.width()));
  cmsDeleteTransform(t);
  // The transform leaves the alpha byte undefined; the pictures are opaque.
  if (!same)
    for (std::size_t i = 0, total = std::size_t(picture.width()) * picture.height(); i < total; ++i)
      picture.data()[i] |= 0xFF000000u;
}

}  // namespace

void convertIccToSrgb(Bitmap32& picture, std::span<const std::uint8_t> icc) {
  if (icc.empty() || picture.empty()) return;
  cmsSetLogErrorHandler(quietErrors);
  transformFrom(picture, cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
}

void convertCicpToSrgb(Bitmap32& picture, int primaries, int transfer) {
  if (picture.empty()) return;
  // Chromaticities (x, y) of red, green and blue for the primaries in use on photos.
  cmsCIExyYTRIPLE p;
  cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65
  switch (primaries) {
    case 9:  // BT.2020
      p = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
      break;
    case 11:  // DCI-P3 (its own white)
      p = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
      white = {0.314, 0.351, 1.0};
      break;
    case 12:  // Display P3
      p = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
      break;
    default:  // unspecified, BT.709 / sRGB, or primaries no phone writes
      return;
  }
  cmsToneCurve* curve = nullptr;
  switch (transfer) {
    case 8:  // linear
      curve = cmsBuildGamma(nullptr, 1.0);
      break;
    case 1:
    case 6:
    case 14:
    case 15: {  // BT.709 family
      const double params[] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      curve = cmsBuildParametricToneCurve(nullptr, 4, params);
      break;
    }
    default: {  // sRGB, unspecified, and what is left: the sRGB curve
      const double params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      curve = cmsBuildParametricToneCurve(nullptr, 4, params);
      break;
    }
  }
  if (!curve) return;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE in = cmsCreateRGBProfile(&white, &p, curves);
  cmsFreeToneCurve(curve);
  transformFrom(picture, in);
}

bool isHdrTransfer(int transfer) {
  return transfer == 16 || transfer == 18;
}

namespace {

constexpr double kSdrWhite = 203.0;  // cd/m2: the reference white of HDR grading (BT.2408)
constexpr double kKnee = 0.75;       // below this share of SDR white, light passes unchanged

// Light in cd/m2 for a PQ signal (SMPTE ST 2084).
double pqToNits(double e) {
  constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                   c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(std::clamp(e, 0.0, 1.0), 1 / m2);
  return 10000.0 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// Scene light (0..1) for an HLG signal (BT.2100).
double hlgToScene(double e) {
  // BT.2100: c = 0.5 - a * ln(4a).
  constexpr double a = 0.17883277, b = 1 - 4 * a, c = 0.55991073;
  e = std::clamp(e, 0.0, 1.0);
  return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

// Linear light (1 = SDR white) from kKnee up compressed so that kHdrPeak lands exactly on 1:
// the slope is continuous at the knee, nothing brighter than the peak is clipped earlier.
double compress(double x) {
  if (x <= kKnee) return x;
  const double t = (x - kKnee) / (1 - kKnee), peak = (kHdrPeak / kSdrWhite - kKnee) / (1 - kKnee);
  const double y = t * (1 + t / (peak * peak)) / (1 + t);
  return std::min(kKnee + (1 - kKnee) * y, 1.0);
}

// The 8-bit sRGB code of linear light (0..1): the code whose encoded value is nearest, the
// same as rounding 255 times the encoded value. A picture has millions of pixels: a table over
// the linear range gives the code at or just below, and the levels where one code gives way
// to the next settle the rest, instead of a pow call per channel.
unsigned srgbCode(double v) {
  // 4096 cells: where codes are densest (just above black, 3,295 codes per unit of light) a
  // cell spans less than one code.
  constexpr int kCells = 4096;
  struct Tables {
    std::array<double, 256> steps{};  // steps[k]: the least light shown as code k + 1; then past 1
    std::array<std::uint8_t, kCells + 1> start{};
  };
  static const Tables t = [] {
    Tables t;
    for (std::size_t k = 0; k < 255; ++k) {
      const double s = (double(k) + 0.5) / 255;  // halfway between codes k and k + 1
      t.steps[k] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    t.steps[255] = 2.0;
    for (int i = 0; i <= kCells; ++i)
      t.start[std::size_t(i)] = std::uint8_t(
          std::upper_bound(t.steps.begin(), t.steps.begin() + 255, double(i) / kCells) - t.steps.begin());
    return t;
  }();
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  unsigned code = t.start[std::size_t(v * kCells)];
  while (v >= t.steps[code]) ++code;
  return code;
}

using Matrix = std::array<double, 9>;

// Linear RGB of these primaries to linear BT.709 / sRGB (D65 white).
Matrix toRec709(int primaries) {
  switch (primaries) {
    case 9:  // BT.2020
      return {1.6605, -0.5876, -0.0728, -0.1246, 1.1329, -0.0083, -0.0182, -0.1006, 1.1187};
    case 11:
    case 12:  // Display P3
      return {1.2249, -0.2247, 0.0, -0.0420, 1.0419, 0.0, -0.0197, -0.0786, 1.0979};
    default:
      return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
}

}  // namespace

void toneMapHdrToSrgb(const std::uint16_t* samples, std::size_t rowSamples, int width, int height,
                      unsigned maxValue, int primaries, int transfer, Bitmap32& out) {
  out.setSize(width, height);
  if (out.empty() || maxValue == 0) return;
  // The transfer as a table over the signal values: a picture has millions of samples but
  // at most 65,536 distinct ones. Each entry is worked out when first needed (-1 until
  // then), so a small picture does not pay for all 65,536.
  std::vector<double> table(std::size_t(maxValue) + 1, -1.0);
  const auto linearOf = [&](unsigned v) {
    double& l = table[std::min(v, maxValue)];
    if (l < 0) {
      const double e = double(std::min(v, maxValue)) / maxValue;
      l = transfer == 16 ? pqToNits(e) / kSdrWhite : hlgToScene(e);
    }
    return l;
  };
  const Matrix m = toRec709(transfer == 18 && primaries == 2 ? 9 : primaries);
  // HLG is scene light: the display's system gamma (1.2 at 1000 cd/m2) makes it display light.
  const double hlgScale = kHdrPeak / kSdrWhite;
  for (int y = 0; y < height; ++y) {
    const std::uint16_t* row = samples + std::size_t(y) * rowSamples;
    Pixel* dst = out.scanLine(y);
    for (int x = 0; x < width; ++x) {
      double r = linearOf(row[4 * x]);
      double g = linearOf(row[4 * x + 1]);
      double b = linearOf(row[4 * x + 2]);
      if (transfer == 18) {
        const double ys = 0.2627 * r + 0.6780 * g + 0.0593 * b;
        const double k = hlgScale * std::pow(std::max(ys, 1e-6), 0.2);
        r *= k, g *= k, b *= k;
      }
      const double R = std::max(0.0, m[0] * r + m[1] * g + m[2] * b);
      const double G = std::max(0.0, m[3] * r + m[4] * g + m[5] * b);
      const double B = std::max(0.0, m[6] * r + m[7] * g + m[8] * b);
      // Compressing the brightest channel and scaling the others with it keeps each hue.
      const double top = std::max({R, G, B});
      const double scale = top > kKnee ? compress(top) / top : 1.0;
      dst[x] = rgb(srgbCode(R * scale), srgbCode(G * scale), srgbCode(B * scale));
    }
  }
}

}  // namespace show
