/*
 * Makes a show's still preview by decoding a picture, scaling it to fit and centring it on black
 * as a 24-bit BMP held in a string. addPreviewFromFirstPicture tries the writer's picture items in
 * order until one succeeds, and stores the result in the writer.
 */
#include "tools/showkit/PreviewPicture.h"

#include <algorithm>
#include <cmath>

#include "graphics/AreaShrink.h"
#include "graphics/BmpWriter.h"
#include "graphics/Draw.h"

namespace showtool {

show::Result<std::string> previewFromPicture(const std::filesystem::path& picture, show::PictureSize size) {
  // Decoded whole, then shrunk here: a decoder's own reduction differs between the systems,
  // and the Linux and the Windows tool make the same show from the same folder.
  auto decoded = show::readPicture(picture.string());
  if (!decoded) return show::fail(decoded.error());
  const show::Bitmap32& source = decoded.value();
  // 4000x3000 in 152x112 scales by min(0.038, 0.0373) to 149x112, and the 3 spare columns split
  // into 1 left and 2 right. The clamps keep a very thin picture at least 1 pixel wide.
  const double scale = std::min(double(size.width) / source.width(), double(size.height) / source.height());
  const int w = std::clamp(int(std::lround(source.width() * scale)), 1, size.width);
  const int h = std::clamp(int(std::lround(source.height() * scale)), 1, size.height);
  show::Bitmap32 fitted;
  // Averaging over areas is for shrinking; a picture smaller than `size` is enlarged bilinearly
  // instead.
  if (w <= source.width() && h <= source.height()) {
    show::shrinkArea(source, fitted, w, h);
  } else {
    fitted.setSize(w, h);
    show::drawBilinear(fitted, show::Rect::fromSize(0, 0, w, h), source,
                       show::Rect::fromSize(0, 0, source.width(), source.height()));
  }
  show::Bitmap32 preview(size.width, size.height, show::kBlack);
  show::blendDraw(preview, (size.width - w) / 2, (size.height - h) / 2, fitted);
  const std::vector<std::uint8_t> bmp = show::encodeBmp24(preview);
  return std::string(bmp.begin(), bmp.end());
}

std::string addPreviewFromFirstPicture(show::PackageWriter& writer, show::PictureSize size) {
  if (!writer.Preview.empty()) return {};
  for (const show::PackageWriter::Item& item : writer.Items) {
    if (item.source.empty() || !show::isPictureExtension(item.Record.Ext)) continue;
    auto bmp = previewFromPicture(item.source, size);
    // A picture that cannot be decoded is passed over, as a later one may do.
    if (!bmp) continue;
    writer.Preview = std::move(bmp.value());
    return item.source.filename().string();
  }
  return {};
}

}  // namespace showtool
