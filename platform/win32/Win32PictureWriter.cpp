// Writing pictures on Windows through the Windows Imaging Component: what showtool pack
// --fit needs to re-encode a shrunk picture. PNG, JPEG, BMP and TIFF, the formats WIC
// encodes on every system; GIF and ICO want a palette or a size WIC does not make for us,
// so they are refused and the caller says so.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/PictureWriter.h"
#include "platform/win32/Win32Com.h"
#include "platform/win32/Win32Text.h"

namespace show {

namespace {

// Gives the lower-case extension without its dot: "Photo.JPG" yields "jpg". A dot before the last
// slash belongs to a folder, so "a.b/c" yields an empty string.
std::string extensionOf(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char of a UTF-8 name can have; hence
  // the cast.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

Status encode(const Bitmap32& bitmap, const std::string& path, const GUID& container, int quality) {
  // Runs once per thread. The result is ignored because a thread already in another apartment can
  // still use COM.
  thread_local const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  (void)com;
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out()))))
    return fail(path + ": the imaging component is not available");
  Com<IWICStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(widen(path).c_str(), GENERIC_WRITE)))
    return fail(path + ": cannot create the file");
  if (FAILED(factory->CreateEncoder(container, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), options.out())))
    return fail(path + ": cannot make an encoder for it");
  // Only JPEG takes a quality: 85 is written as 0.85, and 150 is clamped to 1.0. The option has to
  // be set before frame->Initialize() reads the bag.
  if (container == GUID_ContainerFormatJpeg && options.get()) {
    PROPBAG2 name = {};
    name.pstrName = const_cast<wchar_t*>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = float(std::clamp(quality, 0, 100)) / 100.0f;
    options->Write(1, &name, &value);
  }
  const bool alpha = container == GUID_ContainerFormatPng;
  // SetPixelFormat may replace this with the nearest format the encoder supports, so it is
  // compared again below before bytes are laid out for it.
  WICPixelFormatGUID format = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->Initialize(options.get())) ||
      FAILED(frame->SetSize(UINT(bitmap.width()), UINT(bitmap.height()))) ||
      FAILED(frame->SetPixelFormat(&format)))
    return fail(path + ": cannot start the picture");
  // 0xAARRGGBB pixels are BGRA bytes; formats without alpha get BGR rows.
  const UINT w = UINT(bitmap.width()), h = UINT(bitmap.height());
  const bool asked = alpha ? format == GUID_WICPixelFormat32bppBGRA : format == GUID_WICPixelFormat24bppBGR;
  if (!asked) return fail(path + ": the encoder wants another pixel format");
  HRESULT written = S_OK;
  if (alpha) {
    written =
        frame->WritePixels(h, w * 4, w * 4 * h, reinterpret_cast<BYTE*>(const_cast<Pixel*>(bitmap.data())));
  } else {
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and gets 16, a width of 4
    // stays at 12. The padding is zero, as the vector starts out zeroed.
    const UINT stride = (w * 3 + 3) & ~3u;
    std::vector<BYTE> rows(std::size_t(stride) * h);
    for (UINT y = 0; y < h; ++y) {
      const Pixel* src = bitmap.data() + std::size_t(y) * w;
      BYTE* dst = rows.data() + std::size_t(y) * stride;
      for (UINT x = 0; x < w; ++x) {
        // The lowest byte is blue, so 0xFF102030 is stored as 30 20 10 and its alpha is dropped.
        dst[x * 3] = BYTE(src[x]);
        dst[x * 3 + 1] = BYTE(src[x] >> 8);
        dst[x * 3 + 2] = BYTE(src[x] >> 16);
      }
    }
    written = frame->WritePixels(h, stride, UINT(rows.size()), rows.data());
  }
  // The frame must be committed before the encoder, which completes the file; a failure at any of
  // the three steps means the picture is not whole.
  if (FAILED(written) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return fail(path + ": cannot write the picture");
  return success();
}

}  // namespace

Status writePng(const Bitmap32& bitmap, const std::string& path) {
  // The 100 has no effect, since encode() uses the quality for JPEG alone.
  return encode(bitmap, path, GUID_ContainerFormatPng, 100);
}

// The extension alone chooses the format, and a path without one is refused. The names accepted
// here must stay in step with the list in writesPictureExtension().
Status writePicture(const Bitmap32& bitmap, const std::string& path, int quality) {
  const std::string ext = extensionOf(path);
  if (ext == "png") return encode(bitmap, path, GUID_ContainerFormatPng, quality);
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
    return encode(bitmap, path, GUID_ContainerFormatJpeg, quality);
  if (ext == "bmp" || ext == "dib") return encode(bitmap, path, GUID_ContainerFormatBmp, quality);
  if (ext == "tif" || ext == "tiff") return encode(bitmap, path, GUID_ContainerFormatTiff, quality);
  return fail(path + ": pictures of this kind (." + ext + ") cannot be written on Windows");
}

// Takes the extension with or without its dot and in any case, so ".JPG" and "jpg" both match; an
// empty one gives false.
bool writesPictureExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e(ext);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"png", "jpg", "jpeg", "jpe", "jfif", "bmp", "dib", "tif", "tiff"})
    if (e == known) return true;
  return false;
}

}  // namespace show
