// The wallpaper command (F2 during a show, when a key may end it): the item on the screen,
// in its stored form rather than the composed frame, becomes the desktop wallpaper as a
// BMP file, stretched for a stretching show and centred otherwise. Every failure ends the
// command silently; the show goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Result.h"
#include "package/ShowPackage.h"
#include "platform/Desktop.h"
#include "platform/PictureReader.h"
#include "platform/Surface.h"
#include "platform/TextRenderer.h"
#include "player/PlayerSettings.h"

namespace show {

inline constexpr char kWallpaperMessage[] = "Setting this picture as wallpaper";

// The mode the command uses: stretched for a show whose items are stretched (Stretch 1),
// centred for every other; an item's own size mode is not consulted.
[[nodiscard]] int wallpaperModeFor(const PlayerSettings& settings);

// Pictures up to this many pixels (a 12 MP phone photo and a little more; 48 MiB decoded)
// become a wallpaper of their own size. A larger one, which the desktop can only show in
// part, is decoded reduced towards the screen's size as the show decodes it, so that the
// command costs memory in proportion to the screen, not to what a file declares.
inline constexpr std::int64_t kWallpaperFullSizePixels = 4096LL * 3072;

// Turns the picture file `picture` into the BMP file `wallpaper`, replacing it: a ".bmp"
// file (any letter case) is copied as it is, anything else is decoded and written as a
// 24-bit BMP of the picture's own size (reduced by 2, 4 or 8 towards `screen` when it has
// more than kWallpaperFullSizePixels and is at least twice the screen each way). Either
// goes to "<wallpaper>.partial" first and is renamed over the wallpaper, so a failure or a
// kill never leaves half a wallpaper.
Status makeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& wallpaper,
                         PictureSize screen = {});

// Records the wallpaper file and asks the desktop to load it.
void setDesktopWallpaper(Desktop& desktop, const std::string& path, int mode, int x, int y);

struct WallpaperCommand {
  const ShowPackage& package;
  const PlayerSettings& settings;
  Desktop& desktop;
  Surface& screen;                   // Image32: where the message appears
  TextRenderer* text = nullptr;      // none: the message is left out
  std::filesystem::path tempFolder;  // the player's private temporary folder

  // SetCurrentImageAsWallpaper for item `shownPicture` (-1: no picture on the screen, as
  // before the first one and during a video item; nothing happens).
  void setCurrentImageAsWallpaper(int shownPicture);
};

}  // namespace show
