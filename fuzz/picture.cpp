// libFuzzer target: picture decoding from memory through our reader path (the content
// picks the reader, the size limit is checked from the header, truncated BMP and JPEG data
// fail), once whole and once reduced for a small box. One binary per family of formats,
// each growing its own corpus from its family's seeds; any of them decodes every format.
#include <cstdint>
#include <cstdlib>

#include "platform/qt/QtPictureReader.h"

namespace {

// Pictures within the size limit but larger than this decode correctly and slowly under the
// sanitizers (a megapixel HDR picture, coded in 400 bytes of AV1, took seconds), so the
// fuzzer checks only their header's size. 512 x 512 still takes every reduction of the
// 8 x 8 box below.
constexpr int64_t kMaxFuzzPixels = int64_t{1} << 18;

// What was decoded is never larger than the size the limit was checked against.
void checkDecoded(const show::Result<show::Bitmap32>& picture, const show::PictureInfo& info) {
  if (!picture) return;
  const show::Bitmap32& b = picture.value();
  if (b.width() <= 0 || b.height() <= 0) std::abort();
  if (b.width() > info.width || b.height() > info.height) std::abort();
  // Every pixel is opaque; reading them all also lets the sanitizer see the whole buffer.
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if ((b.pixel(x, y) >> 24) != 0xFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto info = show::readPictureInfoData(data, size);
  if (!info) return 0;
  if (int64_t{info->width} * info->height > show::kMaxPicturePixels) std::abort();
  if (int64_t{info->width} * info->height > kMaxFuzzPixels) return 0;
  checkDecoded(show::readPictureData(data, size), info.value());
  checkDecoded(show::readPictureData(data, size, {8, 8}), info.value());
  return 0;
}
