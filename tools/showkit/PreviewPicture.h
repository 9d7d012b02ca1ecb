// The preview picture of a show: the still that the display settings' small monitor shows
// (and `/p WINDOWID` on Linux), made from the show's first picture when the manifest names
// none, so a show packed from a folder never previews as a black screen.
#pragma once

#include <filesystem>
#include <string>

#include "base/Result.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"

namespace showtool {

// A 24-bit BMP of exactly `size` holding `picture` upright and whole, in its own
// proportions, centred on black: the player stretches the preview over its window, which
// is that size, so nothing is stretched out of shape.
[[nodiscard]] show::Result<std::string> previewFromPicture(const std::filesystem::path& picture,
                                                           show::PictureSize size);

// When `writer` has no preview picture, makes it from the first item that is a picture
// that can be read. Returns that item's file name, or "" when none was made.
std::string addPreviewFromFirstPicture(show::PackageWriter& writer, show::PictureSize size);

}  // namespace showtool
