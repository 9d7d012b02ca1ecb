/*
 * Turns the picture on the screen into the desktop wallpaper. The command extracts the item's
 * stored file from the package to a temporary file, has it copied or converted to a BMP at the
 * path the desktop names, and then hands that path to the desktop with a mode taken from the
 * show's settings. The order matters: the desktop is asked to load the file only once it is
 * complete, so a failed step returns before that call.
 */
#include "player/Wallpaper.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "graphics/BmpWriter.h"
#include "package/Blob.h"
#include "platform/PictureReader.h"

namespace show {

int wallpaperModeFor(const PlayerSettings& settings) {
  return settings.Stretch == 1 ? kWallpaperStretched : kWallpaperCentred;
}

Status makeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& wallpaper,
                         PictureSize screen) {
  std::string ext = picture.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Written beside the wallpaper and renamed over it: the desktop never finds half a file,
  // and a failure leaves the previous wallpaper as it was.
  std::filesystem::path partial = wallpaper;
  // Appends to the whole name ("a.bmp" gives "a.bmp.partial"), which keeps both files in one
  // folder for the rename.
  partial += ".partial";
  std::error_code ec;
  Status made;
  if (ext == ".bmp") {
    std::filesystem::copy_file(picture, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) made = fail("cannot copy the picture to the wallpaper file: " + ec.message());
  } else {
    Result<PictureInfo> info = readPictureInfo(picture.string());
    if (!info.ok()) return fail(info.error());
    // Widened before multiplying, so large dimensions cannot overflow int. 4096 x 3072 is exactly
    // the limit and keeps its size; 8000 x 6000 is over it.
    const bool large = std::int64_t(info->width) * info->height > kWallpaperFullSizePixels;
    Result<Bitmap32> decoded = readPicture(picture.string(), large ? screen : PictureSize{});
    if (!decoded.ok()) return fail(decoded.error());
    made = writeBmp24(decoded.value(), partial.string());
  }
  if (made.ok()) {
    std::filesystem::rename(partial, wallpaper, ec);
    if (ec) made = fail("cannot replace the wallpaper file: " + ec.message());
  }
  // Reusing ec loses nothing: made already holds the reason as text.
  if (!made.ok()) std::filesystem::remove(partial, ec);
  return made;
}

void setDesktopWallpaper(Desktop& desktop, const std::string& path, int mode, int x, int y) {
  desktop.setWallpaper(path, mode, x, y);
}

void WallpaperCommand::setCurrentImageAsWallpaper(int shownPicture) {
  if (shownPicture < 0 || static_cast<std::size_t>(shownPicture) >= package.Items.size()) return;

  // The note stays until the next frame is drawn over it.
  if (text) {
    const FontSpec font{"Tahoma", 8, 0};
    Bitmap32& b = screen.bitmap();
    const TextExtent e = text->measure(font, kWallpaperMessage);
    // Clipped to the bitmap: on a screen 150 pixels high, row 200 lies outside, the box is empty
    // and no note is drawn.
    const Rect box =
        Rect::fromSize(100, 200, e.width, e.height).intersected(Rect(0, 0, b.width(), b.height()));
    if (!box.isEmpty()) {
      b.fillRect(box, kWhite);
      text->draw(b, font, 100, 200, kWallpaperMessage, kBlack, false);
      screen.flush(box);
    }
  }

  const SlideRecord& item = package.Items[std::size_t(shownPicture)];
  // The extension must survive, since makeWallpaperFile picks copying or decoding by it.
  const std::filesystem::path temp = tempFolder / ("SSWIMG" + safeExtension(item.Ext));
  Result<BlobRef> blob = package.itemBlob(std::size_t(shownPicture));
  if (!blob.ok()) return;
  if (!extractBlob(package.Path, temp, blob.value(), BlobKind::picture).ok()) return;
  const std::string wallpaper = desktop.wallpaperFilePath();
  const Bitmap32& shown = screen.bitmap();
  const Status made = makeWallpaperFile(temp, wallpaper, {shown.width(), shown.height()});
  std::error_code ec;
  // Removed before the result is checked, so a failed conversion leaves no temporary file either.
  std::filesystem::remove(temp, ec);
  if (!made.ok()) return;
  setDesktopWallpaper(desktop, wallpaper, wallpaperModeFor(settings), 0, 0);
}

}  // namespace show
