// Picture decoding on Windows through the Windows Imaging Component. The decoder is chosen
// by the file's extension, never by its content, as on Linux; the same pixel limits are
// checked on the header's size before anything is decoded, and the orientation a camera
// records is applied so pictures come out upright.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/PictureReader.h"

namespace show {

namespace {

// Holds one COM reference and releases it.
template <class T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

const GUID* containerForExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e(ext);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const GUID*> table[] = {
      {"bmp", &GUID_ContainerFormatBmp},   {"dib", &GUID_ContainerFormatBmp},
      {"ico", &GUID_ContainerFormatIco},   {"jpg", &GUID_ContainerFormatJpeg},
      {"jpeg", &GUID_ContainerFormatJpeg}, {"jpe", &GUID_ContainerFormatJpeg},
      {"jfif", &GUID_ContainerFormatJpeg}, {"png", &GUID_ContainerFormatPng},
      {"gif", &GUID_ContainerFormatGif},   {"tif", &GUID_ContainerFormatTiff},
      {"tiff", &GUID_ContainerFormatTiff},
  };
  for (auto [name, format] : table)
    if (e == name) return format;
  return nullptr;
}

std::string extensionOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::wstring widen(const std::string& text) {
  // Paths reach the reader in UTF-8 (the temporary folder's name, from the wide API).
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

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
  const std::string ext = extensionOf(path);
  const GUID* container = containerForExtension(ext);
  if (!container) return fail(path + ": no picture reader for extension '" + ext + "'");
  IWICImagingFactory* f = factory();
  if (!f) return fail(path + ": the imaging component is not available");
  Com<IWICStream> stream;
  if (FAILED(f->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(widen(path).c_str(), GENERIC_READ)))
    return fail(path + ": cannot open the file");
  if (FAILED(f->CreateDecoder(*container, nullptr, p.decoder.out())) ||
      FAILED(p.decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(p.decoder->GetFrame(0, p.frame.out())) || FAILED(p.frame->GetSize(&p.width, &p.height)))
    return fail(path + ": not a readable picture of its kind");
  if (p.width == 0 || p.height == 0 || p.width > UINT(kMaxPictureSide) || p.height > UINT(kMaxPictureSide) ||
      std::int64_t(p.width) * p.height > kMaxPicturePixels)
    return fail(path + ": picture of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                " pixels is over the size limit");
  if (*container == GUID_ContainerFormatJpeg || *container == GUID_ContainerFormatTiff)
    p.orientation = orientationOf(p.frame.get(), *container);
  return success();
}

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return containerForExtension(ext) != nullptr;
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  OpenPicture p;
  if (Status s = openChecked(path, p); !s.ok()) return fail(s.error());
  const bool swap = swapsSides(p.orientation);
  return PictureInfo{int(swap ? p.height : p.width), int(swap ? p.width : p.height)};
}

Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize) {
  OpenPicture p;
  if (Status s = openChecked(path, p); !s.ok()) return fail(s.error());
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
  UINT w = 0, h = 0;
  if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0) return fail(path + ": picture has no size");
  Bitmap32 out;
  out.setSize(int(w), int(h));
  const UINT stride = w * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * h, reinterpret_cast<BYTE*>(out.data()))))
    return fail(path + ": corrupt or truncated picture data");
  Pixel* px = out.data();
  for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) px[i] |= 0xFF000000u;
  return out;
}

}  // namespace show
