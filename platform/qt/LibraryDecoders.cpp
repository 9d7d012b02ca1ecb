// libheif 1.15 and libjxl 0.7 apply the rotation and mirroring a file records themselves;
// libavif 0.11 only reports them and the clean aperture (irot, imir, clap), so they are
// applied here. HDR pictures (PQ or HLG) are decoded at 16 bits and tone-mapped.
#include "platform/qt/LibraryDecoders.h"

#include <avif/avif.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/AreaShrink.h"
#include "graphics/Orientation.h"
#include "graphics/YCbCr.h"
#include "platform/qt/ColourToSrgb.h"
#include "platform/qt/HeifLayout.h"
#include "platform/qt/LazyLibrary.h"

namespace show {
namespace {

// The libraries are opened on the first picture of their format (LazyLibrary.h); these
// objects stand in for their functions throughout this file.
LazyLibrary heifLibrary{SHOW_LIBHEIF_SONAME};
LazyLibrary avifLibrary{SHOW_LIBAVIF_SONAME};
LazyLibrary jxlLibrary{SHOW_LIBJXL_SONAME};
LazyLibrary jxlThreadsLibrary{SHOW_LIBJXL_THREADS_SONAME};

SHOW_LAZY_FUNCTION(heifLibrary, heif_context_alloc);
SHOW_LAZY_FUNCTION(heifLibrary, heif_context_free);
SHOW_LAZY_FUNCTION(heifLibrary, heif_context_get_primary_image_handle);
SHOW_LAZY_FUNCTION(heifLibrary, heif_context_read_from_memory_without_copy);
SHOW_LAZY_FUNCTION(heifLibrary, heif_context_set_maximum_image_size_limit);
SHOW_LAZY_FUNCTION(heifLibrary, heif_decode_image);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_bits_per_pixel_range);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_chroma_format);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_colorspace);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_height);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_plane_readonly);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_get_width);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_color_profile_type);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_chroma_bits_per_pixel);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_height);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_luma_bits_per_pixel);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_has_alpha_channel);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_nclx_color_profile);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_raw_color_profile);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_raw_color_profile_size);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_get_width);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_handle_release);
SHOW_LAZY_FUNCTION(heifLibrary, heif_image_release);
SHOW_LAZY_FUNCTION(heifLibrary, heif_nclx_color_profile_free);

SHOW_LAZY_FUNCTION(avifLibrary, avifCropRectConvertCleanApertureBox);
SHOW_LAZY_FUNCTION(avifLibrary, avifDecoderCreate);
SHOW_LAZY_FUNCTION(avifLibrary, avifDecoderDestroy);
SHOW_LAZY_FUNCTION(avifLibrary, avifDecoderNextImage);
SHOW_LAZY_FUNCTION(avifLibrary, avifDecoderParse);
SHOW_LAZY_FUNCTION(avifLibrary, avifDecoderSetIOMemory);
SHOW_LAZY_FUNCTION(avifLibrary, avifImageYUVToRGB);
SHOW_LAZY_FUNCTION(avifLibrary, avifRGBImageSetDefaults);
SHOW_LAZY_FUNCTION(avifLibrary, avifResultToString);

SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderCloseInput);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderCreate);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderDestroy);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderGetBasicInfo);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderGetColorAsEncodedProfile);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderGetColorAsICCProfile);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderGetICCProfileSize);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderImageOutBufferSize);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderProcessInput);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderSetImageOutBuffer);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderSetInput);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderSetParallelRunner);
SHOW_LAZY_FUNCTION(jxlThreadsLibrary, JxlThreadParallelRunner);
SHOW_LAZY_FUNCTION(jxlThreadsLibrary, JxlThreadParallelRunnerCreate);
SHOW_LAZY_FUNCTION(jxlThreadsLibrary, JxlThreadParallelRunnerDestroy);
SHOW_LAZY_FUNCTION(jxlLibrary, JxlDecoderSubscribeEvents);

// A unique_ptr deleter calling one of them.
template <auto& Free>
struct FreeWith {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

// Threads a decoder may use: the machine's cores.
int decoderThreads() {
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

// Why a format cannot be read when its library is missing.
Status libraryReady(LazyLibrary& library, const char* format) {
  if (library.available()) return success();
  return fail(std::string(format) + " pictures cannot be read here: " + library.error());
}

// Straight 8-bit RGBA rows laid over black into an opaque picture.
void copyRgbaOverBlack(const std::uint8_t* rgba, std::size_t stride, Bitmap32& out) {
  for (int y = 0; y < out.height(); ++y) {
    const std::uint8_t* s = rgba + std::size_t(y) * stride;
    Pixel* d = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x, s += 4) {
      const std::uint32_t a = s[3];
      auto over = [a](std::uint32_t c) { return (c * a + 128) * 257 >> 16; };
      d[x] = 0xFF000000u | (a == 255 ? std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2]
                                     : over(s[0]) << 16 | over(s[1]) << 8 | over(s[2]));
    }
  }
}

// These libraries have no reduced decoding: a picture shown smaller is reduced after, by
// the factor a JPEG's decode would be.
Bitmap32 reducedFor(Bitmap32 whole, PictureSize maxSize) {
  const int factor = pictureReduction(whole.width(), whole.height(), maxSize);
  if (factor == 1) return whole;
  Bitmap32 reduced;
  shrinkArea(whole, reduced, (whole.width() + factor - 1) / factor, (whole.height() + factor - 1) / factor);
  return reduced;
}

// ---- HEIF ----

struct HeifFile {
  std::unique_ptr<heif_context, FreeWith<heif_context_free>> context{heif_context_alloc()};
  heif_image_handle* handle = nullptr;
  ~HeifFile() {
    if (handle) heif_image_handle_release(handle);
  }
};

Status openHeif(std::span<const std::uint8_t> file, HeifFile& h) {
  if (!h.context) return fail("HEIF: cannot make a decoder");
  // A grid's or an overlay's output is allocated at the size its own descriptor declares,
  // which libheif checks against nothing but the side limit (HeifLayout.h).
  if (Status s = checkHeifDerivedPictures(file); !s) return s;
  // libheif refuses larger sides itself before decoding; the pixel count is checked below.
  heif_context_set_maximum_image_size_limit(h.context.get(), kMaxPictureSide);
  heif_error e =
      heif_context_read_from_memory_without_copy(h.context.get(), file.data(), file.size(), nullptr);
  if (e.code != heif_error_Ok) return fail(std::string("HEIF file is unreadable (") + e.message + ")");
  e = heif_context_get_primary_image_handle(h.context.get(), &h.handle);
  if (e.code != heif_error_Ok) return fail(std::string("HEIF file has no picture (") + e.message + ")");
  return checkPictureBudget(PictureFormat::Heif, heif_image_handle_get_width(h.handle),
                            heif_image_handle_get_height(h.handle), std::int64_t(file.size()));
}

}  // namespace

Result<PictureInfo> heifInfo(std::span<const std::uint8_t> file) {
  if (Status s = libraryReady(heifLibrary, "HEIF"); !s) return fail(s.error());
  HeifFile h;
  if (Status s = openHeif(file, h); !s) return fail(s.error());
  return PictureInfo{heif_image_handle_get_width(h.handle), heif_image_handle_get_height(h.handle)};
}

namespace {

using HeifNclx = std::unique_ptr<heif_color_profile_nclx, FreeWith<heif_nclx_color_profile_free>>;

// The picture's colour code points (nclx); null for an ICC profile, none, or code points
// libheif does not accept. libheif 1.15 hands over the profile it allocated even when it
// fails on a code point, so it is owned here whatever the call returns.
HeifNclx heifNclx(const heif_image_handle* handle) {
  if (heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_nclx) return nullptr;
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error e = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  HeifNclx owned(nclx);
  if (e.code != heif_error_Ok) owned.reset();
  return owned;
}

// The picture's colour signalling when it is given as code points (nclx); nullopt for an
// ICC profile or none.
std::optional<std::pair<int, int>> heifCicp(const heif_image_handle* handle) {
  const HeifNclx nclx = heifNclx(handle);
  if (!nclx) return std::nullopt;
  return std::pair<int, int>{int(nclx->color_primaries), int(nclx->transfer_characteristics)};
}

}  // namespace

namespace {

// The picture's colours made sRGB, by its embedded profile or its code points.
void heifToSrgb(const heif_image_handle* handle, const std::optional<std::pair<int, int>>& cicp,
                Bitmap32& out) {
  switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      std::vector<std::uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
      if (!icc.empty() && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
        convertIccToSrgb(out, icc);
      break;
    }
    case heif_color_profile_type_nclx:
      if (cicp) convertCicpToSrgb(out, cicp->first, cicp->second);
      break;
    default:
      break;
  }
}

// How the planes code their colours: what the file's colour box says, else BT.601 at full
// range (what libheif itself assumes then). False for a matrix that is not a plain luma and
// colour-difference one.
bool heifCoding(const heif_image_handle* handle, YCbCrCoding& coding) {
  const HeifNclx nclx = heifNclx(handle);
  if (!nclx) return true;
  const bool known = ycbcrWeights(int(nclx->matrix_coefficients), coding);
  coding.fullRange = nclx->full_range_flag != 0;
  return known;
}

// True when every HEVC configuration the file's metadata holds codes 4:2:0 chroma, as
// phones write it. libheif 1.15 cannot decode to a picture's own chroma layout: it is asked
// for 4:2:0, and would resample a 4:4:4 picture's chroma to give it, so those are left to the
// general path. Only the top-level 'meta' boxes are searched (the coded data never is).
bool hevcIs420(std::span<const std::uint8_t> file) {
  const auto u32 = [&](std::size_t at) {
    return std::uint64_t(file[at]) << 24 | std::uint64_t(file[at + 1]) << 16 |
           std::uint64_t(file[at + 2]) << 8 | file[at + 3];
  };
  static constexpr std::uint8_t kHvcC[4] = {'h', 'v', 'c', 'C'};
  constexpr std::size_t kChromaAt = 4 + 16;  // after the type: the record's chroma_format_idc
  int found = 0;
  for (std::size_t at = 0; at + 8 <= file.size();) {
    std::uint64_t size = u32(at);
    std::size_t head = 8;
    if (size == 1 && at + 16 <= file.size()) {
      size = u32(at + 8) << 32 | u32(at + 12);
      head = 16;
    } else if (size == 0) {
      size = file.size() - at;
    }
    if (size < head || size > file.size() - at) break;
    if (std::memcmp(&file[at + 4], "meta", 4) == 0) {
      const std::span<const std::uint8_t> meta = file.subspan(at + head, std::size_t(size) - head);
      for (auto it = meta.begin(); (it = std::search(it, meta.end(), kHvcC, kHvcC + 4)) != meta.end(); ++it) {
        if (meta.end() - it <= std::ptrdiff_t(kChromaAt)) return false;
        if ((it[kChromaAt] & 3) != 1) return false;
        ++found;
      }
    }
    at += std::size_t(size);
  }
  return found > 0;
}

// The usual phone picture (8-bit 4:2:0, no alpha) taken as the decoder's own
// planes and reduced and converted in one pass (graphics/YCbCr.h): libheif's conversion would
// first make the whole picture RGBA at full size, to be copied, converted and shrunk after.
// nullopt when the picture is not of that kind (the caller decodes it the general way).
std::optional<Result<Bitmap32>> decodeHeifPlanes(std::span<const std::uint8_t> file, HeifFile& h,
                                                 const std::optional<std::pair<int, int>>& cicp,
                                                 PictureSize maxSize) {
  if (heif_image_handle_has_alpha_channel(h.handle) ||
      heif_image_handle_get_luma_bits_per_pixel(h.handle) != 8 ||
      heif_image_handle_get_chroma_bits_per_pixel(h.handle) != 8 || !hevcIs420(file))
    return std::nullopt;
  YCbCrCoding coding;
  if (!heifCoding(h.handle, coding)) return std::nullopt;
  heif_image* image = nullptr;
  const heif_error e = heif_decode_image(h.handle, &image, heif_colorspace_YCbCr, heif_chroma_420, nullptr);
  if (e.code != heif_error_Ok)
    return Result<Bitmap32>(fail(std::string("HEIF picture cannot be decoded (") + e.message + ")"));
  std::unique_ptr<heif_image, FreeWith<heif_image_release>> hold(image);
  // What was asked for; anything else would be read wrongly below.
  const heif_chroma chroma = heif_image_get_chroma_format(image);
  if (heif_image_get_colorspace(image) != heif_colorspace_YCbCr || chroma != heif_chroma_420)
    return std::nullopt;
  for (heif_channel c : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr})
    if (heif_image_get_bits_per_pixel_range(image, c) != 8) return std::nullopt;
  YCbCrPlanes p;
  int yStride = 0, cbStride = 0, crStride = 0;
  p.y = heif_image_get_plane_readonly(image, heif_channel_Y, &yStride);
  p.cb = heif_image_get_plane_readonly(image, heif_channel_Cb, &cbStride);
  p.cr = heif_image_get_plane_readonly(image, heif_channel_Cr, &crStride);
  p.width = heif_image_get_width(image, heif_channel_Y);
  p.height = heif_image_get_height(image, heif_channel_Y);
  if (!p.y || !p.cb || !p.cr || p.width <= 0 || p.height <= 0 || cbStride != crStride)
    return Result<Bitmap32>(fail("HEIF picture decoded to nothing"));
  // As on the general path: the budget was checked against the header's size, and a grid
  // declares its own.
  if (p.width > heif_image_handle_get_width(h.handle) || p.height > heif_image_handle_get_height(h.handle))
    return Result<Bitmap32>(fail("HEIF picture decodes larger than its header says"));
  p.yStride = std::size_t(yStride);
  p.cStride = std::size_t(cbStride);
  // The chroma planes must hold what the luma's size implies.
  const int cw = heif_image_get_width(image, heif_channel_Cb),
            ch = heif_image_get_height(image, heif_channel_Cb);
  if (cw < (p.width + (1 << p.chromaShiftX) - 1) >> p.chromaShiftX ||
      ch < (p.height + (1 << p.chromaShiftY) - 1) >> p.chromaShiftY ||
      heif_image_get_width(image, heif_channel_Cr) < cw || heif_image_get_height(image, heif_channel_Cr) < ch)
    return Result<Bitmap32>(fail("HEIF picture has chroma planes of the wrong size"));
  // libheif has turned the planes upright already: the box applies as it is.
  Bitmap32 out;
  ycbcrToPicture(p, coding, pictureReduction(p.width, p.height, maxSize), out);
  hold.reset();  // the planes go before the colour conversion needs its own memory
  heifToSrgb(h.handle, cicp, out);
  return Result<Bitmap32>(std::move(out));
}

}  // namespace

Result<Bitmap32> decodeHeif(std::span<const std::uint8_t> file, PictureSize maxSize) {
  if (Status s = libraryReady(heifLibrary, "HEIF"); !s) return fail(s.error());
  HeifFile h;
  if (Status s = openHeif(file, h); !s) return fail(s.error());
  const auto cicp = heifCicp(h.handle);
  // An HDR picture keeps its 10 or 12 bits until it is tone-mapped.
  const bool hdr = cicp && isHdrTransfer(cicp->second);
  if (!hdr) {
    if (auto planar = decodeHeifPlanes(file, h, cicp, maxSize)) return std::move(*planar);
  }
  heif_image* image = nullptr;
  const heif_error e =
      heif_decode_image(h.handle, &image, heif_colorspace_RGB,
                        hdr ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA, nullptr);
  if (e.code != heif_error_Ok) return fail(std::string("HEIF picture cannot be decoded (") + e.message + ")");
  std::unique_ptr<heif_image, FreeWith<heif_image_release>> hold(image);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  const int w = heif_image_get_width(image, heif_channel_interleaved);
  const int hgt = heif_image_get_height(image, heif_channel_interleaved);
  if (!plane || w <= 0 || hgt <= 0) return fail("HEIF picture decoded to nothing");
  // The budget was checked against the header's size (ispe); libheif 1.15 hands over the
  // coded picture's size as it comes, which a broken or hostile file makes larger.
  if (w > heif_image_handle_get_width(h.handle) || hgt > heif_image_handle_get_height(h.handle))
    return fail("HEIF picture decodes larger than its header says");
  Bitmap32 out(w, hgt);
  if (hdr) {
    const int bits = std::clamp(heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved), 8, 16);
    toneMapHdrToSrgb(reinterpret_cast<const std::uint16_t*>(plane), std::size_t(stride) / 2, w, hgt,
                     (1u << bits) - 1, cicp->first, cicp->second, out);
    return reducedFor(std::move(out), maxSize);
  }
  copyRgbaOverBlack(plane, std::size_t(stride), out);
  hold.reset();
  heifToSrgb(h.handle, cicp, out);
  return reducedFor(std::move(out), maxSize);
}

// ---- AVIF ----

namespace {

struct AvifFile {
  std::unique_ptr<avifDecoder, FreeWith<avifDecoderDestroy>> decoder{avifDecoderCreate()};
};

Status openAvif(std::span<const std::uint8_t> file, AvifFile& a) {
  avifDecoder* d = a.decoder.get();
  if (!d) return fail("AVIF: cannot make a decoder");
  // The decoder's own limits, from the same rule, before it allocates anything.
  d->imageSizeLimit = std::uint32_t(kMaxPicturePixels);
  d->imageDimensionLimit = std::uint32_t(kMaxPictureSide);
  d->imageCountLimit = 1;
  // Phone files often lack the optional boxes strict mode insists on.
  d->strictFlags = AVIF_STRICT_DISABLED;
  d->ignoreXMP = AVIF_TRUE;
  // The AV1 decoder works on every core; libavif leaves it at one unless told.
  d->maxThreads = decoderThreads();
  avifResult r = avifDecoderSetIOMemory(d, file.data(), file.size());
  if (r == AVIF_RESULT_OK) r = avifDecoderParse(d);
  if (r != AVIF_RESULT_OK)
    return fail(std::string("AVIF file is unreadable (") + avifResultToString(r) + ")");
  return checkPictureBudget(PictureFormat::Avif, d->image->width, d->image->height,
                            std::int64_t(file.size()));
}

// The clean aperture (clap) as a rectangle of the coded picture; nullopt when the file has
// none or one the format's rules do not allow (then the whole picture shows).
std::optional<avifCropRect> avifCleanAperture(const avifImage* image) {
  if (!(image->transformFlags & AVIF_TRANSFORM_CLAP)) return std::nullopt;
  avifCropRect crop{};
  avifDiagnostics diag{};
  if (!avifCropRectConvertCleanApertureBox(&crop, &image->clap, image->width, image->height, image->yuvFormat,
                                           &diag))
    return std::nullopt;
  if (crop.width == 0 || crop.height == 0 || crop.x > image->width - crop.width ||
      crop.y > image->height - crop.height)
    return std::nullopt;
  return crop;
}

bool avifTurnsSides(const avifImage* image) {
  return (image->transformFlags & AVIF_TRANSFORM_IROT) && (image->irot.angle & 1);
}

}  // namespace

Result<PictureInfo> avifInfo(std::span<const std::uint8_t> file) {
  if (Status s = libraryReady(avifLibrary, "AVIF"); !s) return fail(s.error());
  AvifFile a;
  if (Status s = openAvif(file, a); !s) return fail(s.error());
  const avifImage* image = a.decoder->image;
  const auto crop = avifCleanAperture(image);
  const int w = int(crop ? crop->width : image->width), h = int(crop ? crop->height : image->height);
  return avifTurnsSides(image) ? PictureInfo{h, w} : PictureInfo{w, h};
}

Result<Bitmap32> decodeAvif(std::span<const std::uint8_t> file, PictureSize maxSize) {
  if (Status s = libraryReady(avifLibrary, "AVIF"); !s) return fail(s.error());
  AvifFile a;
  if (Status s = openAvif(file, a); !s) return fail(s.error());
  avifDecoder* d = a.decoder.get();
  if (const avifResult r = avifDecoderNextImage(d); r != AVIF_RESULT_OK)
    return fail(std::string("AVIF picture cannot be decoded (") + avifResultToString(r) + ")");
  avifImage* image = d->image;
  // libavif 0.11 reports the clean aperture, irot and imir but applies none of them: the
  // crop comes first, then the turn, then the mirror, in the order the format prescribes.
  // Only the part inside the crop is tone-mapped and converted.
  const auto crop = avifCleanAperture(image);
  const std::size_t left = crop ? crop->x : 0, top = crop ? crop->y : 0;
  Bitmap32 out(int(crop ? crop->width : image->width), int(crop ? crop->height : image->height));
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  // An HDR picture keeps its 10 or 12 bits until it is tone-mapped.
  const bool hdr = image->icc.size == 0 && isHdrTransfer(image->transferCharacteristics);
  rgb.depth = hdr ? 16 : 8;
  std::vector<std::uint8_t> rgba(std::size_t(image->width) * image->height * (hdr ? 8 : 4));
  rgb.pixels = rgba.data();
  rgb.rowBytes = image->width * (hdr ? 8 : 4);
  if (const avifResult r = avifImageYUVToRGB(image, &rgb); r != AVIF_RESULT_OK)
    return fail(std::string("AVIF picture cannot be converted (") + avifResultToString(r) + ")");
  const std::uint8_t* first = rgba.data() + top * rgb.rowBytes + left * (hdr ? 8 : 4);
  if (hdr) {
    toneMapHdrToSrgb(reinterpret_cast<const std::uint16_t*>(first), std::size_t(image->width) * 4,
                     out.width(), out.height(), 65535u, image->colorPrimaries, image->transferCharacteristics,
                     out);
  } else {
    copyRgbaOverBlack(first, rgb.rowBytes, out);
  }
  rgba = {};

  if (image->icc.size > 0)
    convertIccToSrgb(out, {image->icc.data, image->icc.size});
  else if (!hdr)
    convertCicpToSrgb(out, image->colorPrimaries, image->transferCharacteristics);

  // irot turns anticlockwise by 90 degrees per step, then imir mirrors (mode 0: top and
  // bottom exchanged, 1: left and right), in the order the format prescribes.
  if ((image->transformFlags & AVIF_TRANSFORM_IROT) && (image->irot.angle & 3) != 0) {
    static constexpr int kByAngle[4] = {1, 8, 3, 6};
    out = orientPicture(out, kByAngle[image->irot.angle & 3]);
  }
  if (image->transformFlags & AVIF_TRANSFORM_IMIR) out = orientPicture(out, image->imir.mode == 0 ? 4 : 2);
  return reducedFor(std::move(out), maxSize);
}

// ---- JPEG XL ----

namespace {

struct JxlFile {
  std::unique_ptr<JxlDecoder, FreeWith<JxlDecoderDestroy>> decoder{JxlDecoderCreate(nullptr)};
  JxlBasicInfo info{};
};

// Runs the decoder up to the basic information (size, orientation) and checks the budget.
Status openJxl(std::span<const std::uint8_t> file, JxlFile& j, int events) {
  JxlDecoder* d = j.decoder.get();
  if (!d) return fail("JPEG XL: cannot make a decoder");
  if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(d, file.data(), file.size()) != JXL_DEC_SUCCESS)
    return fail("JPEG XL: cannot start the decoder");
  JxlDecoderCloseInput(d);
  const JxlDecoderStatus s = JxlDecoderProcessInput(d);
  if (s != JXL_DEC_BASIC_INFO || JxlDecoderGetBasicInfo(d, &j.info) != JXL_DEC_SUCCESS)
    return fail(s == JXL_DEC_NEED_MORE_INPUT ? "JPEG XL file is truncated" : "JPEG XL file is unreadable");
  return checkPictureBudget(PictureFormat::Jxl, j.info.xsize, j.info.ysize, std::int64_t(file.size()));
}

}  // namespace

Result<PictureInfo> jxlInfo(std::span<const std::uint8_t> file) {
  if (Status s = libraryReady(jxlLibrary, "JPEG XL"); !s) return fail(s.error());
  JxlFile j;
  if (Status s = openJxl(file, j, 0); !s) return fail(s.error());
  const int w = int(j.info.xsize), h = int(j.info.ysize);
  return j.info.orientation >= JXL_ORIENT_TRANSPOSE ? PictureInfo{h, w} : PictureInfo{w, h};
}

Result<Bitmap32> decodeJxl(std::span<const std::uint8_t> file, PictureSize maxSize) {
  if (Status s = libraryReady(jxlLibrary, "JPEG XL"); !s) return fail(s.error());
  JxlFile j;
  JxlDecoder* d = j.decoder.get();
  // libjxl decodes groups of the picture in parallel when given a runner; without its
  // threads library the picture is still decoded, on this thread alone.
  std::unique_ptr<void, FreeWith<JxlThreadParallelRunnerDestroy>> runner;
  if (d && jxlThreadsLibrary.available()) {
    runner.reset(JxlThreadParallelRunnerCreate(nullptr, std::size_t(decoderThreads())));
    if (runner &&
        JxlDecoderSetParallelRunner(d, JxlThreadParallelRunner.pointer(), runner.get()) != JXL_DEC_SUCCESS)
      runner.reset();
  }
  if (Status s = openJxl(file, j, JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE); !s) return fail(s.error());
  JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<std::uint8_t> rgba, icc;
  bool srgb = false;
  // An HDR picture comes at 16 bits in its own colours and is tone-mapped (H.273 codes).
  std::optional<std::pair<int, int>> hdr;
  std::size_t width = 0, height = 0;
  for (;;) {
    const JxlDecoderStatus s = JxlDecoderProcessInput(d);
    if (s == JXL_DEC_ERROR) return fail("JPEG XL picture cannot be decoded");
    if (s == JXL_DEC_NEED_MORE_INPUT) return fail("JPEG XL file is truncated");
    if (s == JXL_DEC_SUCCESS || s == JXL_DEC_FULL_IMAGE) break;
    if (s == JXL_DEC_COLOR_ENCODING) {
      // A picture whose colours are given only as an ICC profile has no encoded profile:
      // the call fails and leaves the struct as it was, so nothing is read from it then.
      JxlColorEncoding encoding{};
      const bool encoded = JxlDecoderGetColorAsEncodedProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                              &encoding) == JXL_DEC_SUCCESS;
      if (encoded)
        srgb = encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB &&
               encoding.white_point == JXL_WHITE_POINT_D65 &&
               (encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB ||
                encoding.transfer_function == JXL_TRANSFER_FUNCTION_709);
      if (encoded && encoding.color_space == JXL_COLOR_SPACE_RGB &&
          (encoding.transfer_function == JXL_TRANSFER_FUNCTION_PQ ||
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_HLG)) {
        const int primaries = encoding.primaries == JXL_PRIMARIES_2100 ? 9
                              : encoding.primaries == JXL_PRIMARIES_P3 ? 12
                                                                       : 1;
        hdr.emplace(primaries, encoding.transfer_function == JXL_TRANSFER_FUNCTION_PQ ? 16 : 18);
        format.data_type = JXL_TYPE_UINT16;
        continue;
      }
      std::size_t size = 0;
      if (!srgb &&
          JxlDecoderGetICCProfileSize(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS &&
          size > 0) {
        icc.resize(size);
        if (JxlDecoderGetColorAsICCProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size) !=
            JXL_DEC_SUCCESS)
          icc.clear();
      }
    } else if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      std::size_t bytes = 0;
      if (JxlDecoderImageOutBufferSize(d, &format, &bytes) != JXL_DEC_SUCCESS)
        return fail("JPEG XL picture has no pixel layout");
      // The output comes turned upright, so its sides may be swapped.
      const bool swap = j.info.orientation >= JXL_ORIENT_TRANSPOSE;
      width = swap ? j.info.ysize : j.info.xsize;
      height = swap ? j.info.xsize : j.info.ysize;
      if (bytes != width * height * (hdr ? 8 : 4)) return fail("JPEG XL picture has an unexpected size");
      rgba.resize(bytes);
      if (JxlDecoderSetImageOutBuffer(d, &format, rgba.data(), bytes) != JXL_DEC_SUCCESS)
        return fail("JPEG XL picture cannot be decoded");
    }
  }
  if (rgba.empty()) return fail("JPEG XL file holds no picture");
  Bitmap32 out{int(width), int(height)};
  if (hdr) {
    toneMapHdrToSrgb(reinterpret_cast<const std::uint16_t*>(rgba.data()), width * 4, int(width), int(height),
                     65535u, hdr->first, hdr->second, out);
    return reducedFor(std::move(out), maxSize);
  }
  copyRgbaOverBlack(rgba.data(), width * 4, out);
  rgba = {};
  if (!srgb) convertIccToSrgb(out, icc);
  return reducedFor(std::move(out), maxSize);
}

}  // namespace show
