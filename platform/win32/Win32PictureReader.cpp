// Picture decoding on Windows through the Windows Imaging Component. WIC picks the decoder
// from the file's content, whatever its name, as on Linux (it reads what its installed
// codecs read: HEIC, AVIF, WebP and JPEG XL only where the system has their extensions);
// the same picture budget is checked on the header's size before anything is decoded,
// and the orientation a camera records is applied so pictures come out upright.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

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

// The EXIF orientation (1..8) of a JPEG or TIFF frame; 1 when it records none.
int orientationOf(IWICBitmapFrameDecode* frame, const GUID& container) {
  Com<IWICMetadataQueryReader> query;
  if (FAILED(frame->GetMetadataQueryReader(query.out())) || !query) return 1;
  const wchar_t* name =
      container == GUID_ContainerFormatJpeg ? L"/app1/ifd/{ushort=274}" : L"/ifd/{ushort=274}";
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(query->GetMetadataByName(name, &value)) && value.vt == VT_UI2) orientation = value.uiVal;
  PropVariantClear(&value);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// WIC's rotation (clockwise) and flip that make an EXIF orientation upright.
WICBitmapTransformOptions transformFor(int orientation) {
  switch (orientation) {
    case 2:
      return WICBitmapTransformFlipHorizontal;
    case 3:
      return WICBitmapTransformRotate180;
    case 4:
      return WICBitmapTransformFlipVertical;
    case 5:
      return WICBitmapTransformOptions(WICBitmapTransformRotate90 | WICBitmapTransformFlipHorizontal);
    case 6:
      return WICBitmapTransformRotate90;
    case 7:
      return WICBitmapTransformOptions(WICBitmapTransformRotate270 | WICBitmapTransformFlipHorizontal);
    case 8:
      return WICBitmapTransformRotate270;
    default:
      return WICBitmapTransformRotate0;
  }
}

bool swapsSides(int orientation) {
  return orientation >= 5;
}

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
  // The first bytes name the format for the picture budget's ratio; WIC decides the decoder.
  std::uint8_t head[64] = {};
  ULONG got = 0;
  ULARGE_INTEGER size{};
  LARGE_INTEGER zero{};
  STATSTG stat{};
  if (FAILED(stream->Read(head, sizeof head, &got)) || FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) ||
      FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return fail(path + ": cannot read the file");
  size = stat.cbSize;
  const PictureFormat format = sniffPictureFormat({head, std::size_t(got)});
  if (FAILED(
          f->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, p.decoder.out())))
    return fail(path + ": not a picture in a format that can be read");
  if (FAILED(p.decoder->GetFrame(0, p.frame.out())) || FAILED(p.frame->GetSize(&p.width, &p.height)))
    return fail(path + ": not a readable picture of its kind");
  if (Status s = checkPictureBudget(format, p.width, p.height, std::int64_t(size.QuadPart)); !s.ok())
    return fail(path + ": " + s.error());
  GUID container{};
  if (SUCCEEDED(p.decoder->GetContainerFormat(&container)) &&
      (container == GUID_ContainerFormatJpeg || container == GUID_ContainerFormatTiff))
    p.orientation = orientationOf(p.frame.get(), container);
  return success();
}

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return isUsualPictureExtension(ext);
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  OpenPicture p;
  if (Status s = openChecked(path, p); !s.ok()) return fail(s.error());
  const bool swap = swapsSides(p.orientation);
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
  if (swapsSides(p.orientation)) std::swap(maxSize.width, maxSize.height);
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
  Com<IWICBitmapFlipRotator> rotator;
  if (p.orientation != 1) {
    if (FAILED(f->CreateBitmapFlipRotator(rotator.out())) ||
        FAILED(rotator->Initialize(source, transformFor(p.orientation))))
      return fail(path + ": cannot turn the picture upright");
    source = rotator.get();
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
