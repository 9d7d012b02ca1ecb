// Picture decoding on Windows through the Windows Imaging Component. WIC picks the decoder
// from the file's content, whatever its name, as on Linux (it reads what its installed
// codecs read: HEIC, AVIF, WebP and JPEG XL only where the system has their extensions);
// the same picture budget is checked on the header's size before anything is decoded,
// and the orientation a camera records (read by base/Exif, as on Linux) is applied so
// pictures come out upright.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "base/Exif.h"
#include "graphics/Orientation.h"
#include "platform/PictureReader.h"
#include "platform/win32/Win32Com.h"
#include "platform/win32/Win32Text.h"

namespace show {

namespace {

// COM for the calling thread, once; a thread that already has another apartment keeps it.
void initCom() {
  thread_local const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  (void)hr;
}

IWICImagingFactory* factory() {
  initCom();
  thread_local Com<IWICImagingFactory> f;
  if (!f) CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(f.out()));
  return f.get();
}

// The EXIF orientation (1..8) a TIFF frame records in its own first IFD, which may lie
// anywhere in the file: WIC reads the TIFF's structure itself. 1 when it records none.
int tiffOrientationOf(IWICBitmapFrameDecode* frame) {
  Com<IWICMetadataQueryReader> query;
  if (FAILED(frame->GetMetadataQueryReader(query.out())) || !query) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(query->GetMetadataByName(L"/ifd/{ushort=274}", &value)) && value.vt == VT_UI2)
    orientation = value.uiVal;
  PropVariantClear(&value);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// How much of a file is searched for its EXIF block: a JPEG's APP1 segment comes first and
// holds at most 64 KiB; a PNG's or WebP's chunk comes before the pixels as cameras write them.
constexpr std::size_t kExifHeadBytes = 256 * 1024;

struct OpenPicture {
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  UINT width = 0;
  UINT height = 0;
  int orientation = 1;
};

Status openChecked(const std::string& path, OpenPicture& p) {
  IWICImagingFactory* f = factory();
  if (!f) return fail(path + ": the imaging component is not available");
  Com<IWICStream> stream;
  if (FAILED(f->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(widen(path).c_str(), GENERIC_READ)))
    return fail(path + ": cannot open the file");
  // The first bytes name the format for the picture budget's ratio (WIC decides the
  // decoder) and hold the EXIF block a camera writes near the start of a JPEG, PNG or WebP:
  // read by our own reader, as not every imaging component exposes it (Wine's does not).
  std::vector<std::uint8_t> head(kExifHeadBytes);
  ULONG got = 0;
  ULARGE_INTEGER size{};
  LARGE_INTEGER zero{};
  STATSTG stat{};
  if (FAILED(stream->Read(head.data(), ULONG(head.size()), &got)) ||
      FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return fail(path + ": cannot read the file");
  size = stat.cbSize;
  const std::span<const std::uint8_t> read(head.data(), std::size_t(got));
  const PictureFormat format = sniffPictureFormat(read);
  if (FAILED(
          f->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, p.decoder.out())))
    return fail(path + ": not a picture in a format that can be read");
  if (FAILED(p.decoder->GetFrame(0, p.frame.out())) || FAILED(p.frame->GetSize(&p.width, &p.height)))
    return fail(path + ": not a readable picture of its kind");
  if (Status s = checkPictureBudget(format, p.width, p.height, std::int64_t(size.QuadPart)); !s.ok())
    return fail(path + ": " + s.error());
  if (format == PictureFormat::Tiff)
    p.orientation = tiffOrientationOf(p.frame.get());
  else if (format == PictureFormat::Jpeg || format == PictureFormat::Png || format == PictureFormat::WebP)
    p.orientation = exifOrientation(exifBlockOf(read));
  return success();
}

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return isUsualPictureExtension(ext);
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  OpenPicture p;
  if (Status s = openChecked(path, p); !s.ok()) return fail(s.error());
  const bool swap = orientationSwapsSides(p.orientation);
  return PictureInfo{int(swap ? p.height : p.width), int(swap ? p.width : p.height)};
}

namespace {

// The transform from the frame's embedded ICC profile to sRGB over `source` (BGRA), or
// nothing when the frame has no profile or the system cannot make the transform.
Com<IWICColorTransform> srgbTransform(IWICBitmapFrameDecode* frame, IWICBitmapSource* source) {
  Com<IWICColorTransform> none;
  IWICImagingFactory* f = factory();
  UINT count = 0;
  if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) return none;
  std::vector<Com<IWICColorContext>> contexts(count);
  std::vector<IWICColorContext*> raw(count, nullptr);
  for (UINT i = 0; i < count; ++i) {
    if (FAILED(f->CreateColorContext(contexts[i].out()))) return none;
    raw[i] = contexts[i].get();
  }
  if (FAILED(frame->GetColorContexts(count, raw.data(), &count))) return none;
  IWICColorContext* profile = nullptr;
  for (UINT i = 0; i < count && !profile; ++i) {
    WICColorContextType type{};
    if (SUCCEEDED(raw[i]->GetType(&type)) && type == WICColorContextProfile) profile = raw[i];
  }
  if (!profile) return none;
  Com<IWICColorContext> srgb;
  Com<IWICColorTransform> transform;
  if (FAILED(f->CreateColorContext(srgb.out())) || FAILED(srgb->InitializeFromExifColorSpace(1)) ||
      FAILED(f->CreateColorTransformer(transform.out())) ||
      FAILED(transform->Initialize(source, profile, srgb.get(), GUID_WICPixelFormat32bppPBGRA)))
    return none;
  return transform;
}

Status decodeInto(const std::string& path, Bitmap32& out, PictureSize maxSize) {
  OpenPicture p;
  if (Status s = openChecked(path, p); !s.ok()) return s;
  IWICImagingFactory* f = factory();

  // The box is given in shown orientation; the picture is scaled before it is turned.
  if (orientationSwapsSides(p.orientation)) std::swap(maxSize.width, maxSize.height);
  const int factor = pictureReduction(int(p.width), int(p.height), maxSize);
  IWICBitmapSource* source = p.frame.get();
  Com<IWICBitmapScaler> scaler;
  if (factor > 1) {
    const UINT w = (p.width + factor - 1) / factor;
    const UINT h = (p.height + factor - 1) / factor;
    if (FAILED(f->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(source, w, h, WICBitmapInterpolationModeFant)))
      return fail(path + ": cannot reduce the picture");
    source = scaler.get();
  }
  // Premultiplied BGRA laid over black is just its colour bytes with full alpha.
  Com<IWICFormatConverter> converter;
  if (FAILED(f->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                   0.0, WICBitmapPaletteTypeCustom)))
    return fail(path + ": cannot convert the picture's pixels");
  // A picture with an embedded colour profile is brought into sRGB, as on Linux; one
  // without keeps its pixels.
  IWICBitmapSource* pixels = converter.get();
  Com<IWICColorTransform> toSrgb = srgbTransform(p.frame.get(), converter.get());
  if (toSrgb) pixels = toSrgb.get();
  UINT w = 0, h = 0;
  if (FAILED(pixels->GetSize(&w, &h)) || w == 0 || h == 0) return fail(path + ": picture has no size");
  // WIC writes into the caller's memory, so a reused bitmap costs no fresh pages.
  out.setSize(int(w), int(h));
  const UINT stride = w * 4;
  if (FAILED(pixels->CopyPixels(nullptr, stride, stride * h, reinterpret_cast<BYTE*>(out.data()))))
    return fail(path + ": corrupt or truncated picture data");
  Pixel* px = out.data();
  for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) px[i] |= 0xFF000000u;
  // Turned here rather than by WIC's flip-rotator, which Wine implements for vertical flips
  // only; the same turn as on Linux.
  if (p.orientation != 1) {
    Bitmap32 upright = orientPicture(out, p.orientation);
    out.swap(upright);
  }
  return success();
}

}  // namespace

Status readPictureInto(const std::string& path, Bitmap32& out, PictureSize maxSize) {
  Status status = decodeInto(path, out, maxSize);
  if (!status.ok()) out.setSize(0, 0);
  return status;
}

Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize) {
  Bitmap32 out;
  if (Status s = readPictureInto(path, out, maxSize); !s.ok()) return fail(s.error());
  return out;
}

}  // namespace show
