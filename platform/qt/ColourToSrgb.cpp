#include "platform/qt/ColourToSrgb.h"

#include <lcms2.h>

#include <cstdlib>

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

}  // namespace show
