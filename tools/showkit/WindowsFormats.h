// A show packed on Linux for the Windows player: that player reads pictures with the
// system's own decoders, which read HEIC, AVIF, JPEG XL and (on older systems) WebP only
// with extensions a user may not have. Such items are converted to JPEG at pack time, so
// the show runs on any Windows machine.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/PackageWriter.h"

namespace showtool {

// True when `player` is a Windows program (it starts with the "MZ" of an executable).
[[nodiscard]] bool isWindowsPlayer(const std::filesystem::path& player);

struct Conversion {
  std::vector<std::string> notes;            // "IMG_1.heic: HEIC converted to JPEG", one per item
  std::vector<std::filesystem::path> files;  // the converted pictures in scratch, to remove
};

// Converts every item of `writer` whose file holds HEIC, AVIF, JPEG XL or WebP to a JPEG in
// `scratch` (upright and in sRGB, as the player would show it); the item then names that
// file with the extension ".jpg". Fails with the file's name when one cannot be decoded or
// written, after removing the files made so far.
[[nodiscard]] show::Result<Conversion> convertForWindowsPlayer(show::PackageWriter& writer,
                                                               const std::filesystem::path& scratch);

}  // namespace showtool
