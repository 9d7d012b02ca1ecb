// What `showtool pack` proves before it writes a byte: every picture and mask decodes, every
// clip and melody can be read, and the whole show stays within the format's 2 GiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"

namespace showtool {

struct CheckOptions {
  bool skipBad = false;        // leave out what cannot be shown (with a warning) instead of failing
  show::PictureSize fit = {};  // 0 x 0, or the screen larger pictures are shrunk to
  int64_t leadBytes = 0;       // what the show file holds before the package (the player)
  int64_t limit = show::PackageWriter::kMaxShowFileSize;
  // What to do about a picture that cannot be decoded, added to its refusal ("" for none).
  std::function<std::string(const std::filesystem::path&)> advice = {};
};

// Pictures left out under skipBad that this system could read with help: the advice
// (CheckOptions::advice) and the files it is for.
struct UnreadablePictures {
  std::string advice;
  std::vector<std::filesystem::path> files;
};

struct CheckResult {
  std::vector<std::string> warnings;  // parts left out under skipBad (but those below)
  std::vector<UnreadablePictures> unreadable;
  int64_t estimatedBytes = 0;  // the package, as written (pictures shrunk by fit)
};

// "left out 2 picture(s) that cannot be read here: a.heic b.heic. " and the advice.
[[nodiscard]] std::string unreadableNote(const UnreadablePictures& pictures);

// Called after each part is checked: parts done, parts in all.
using CheckProgress = std::function<void(size_t done, size_t total)>;

// Checks the parts of `writer` named by files, removing the bad ones under skipBad (mask
// indexes are renumbered to match). Fails with the file's name, the reason and the way
// past it (--skip-bad) for the first bad part otherwise, when no item is left, and when the show would pass
// options.limit: without fit that is known from the files' sizes, before anything is decoded.
[[nodiscard]] show::Result<CheckResult> checkParts(show::PackageWriter& writer, const CheckOptions& options,
                                                   const CheckProgress& progress = {});

// "1.6 GiB", "312 MiB", "40 KiB": sizes as people read them.
[[nodiscard]] std::string readableBytes(int64_t bytes);

// The refusal for a show of `bytes` (player and package) past `limit`, with the way out.
[[nodiscard]] std::string tooLargeMessage(int64_t bytes, int64_t limit, bool fitting);

// A loader for PackageWriter::loadSource that shrinks pictures larger than `box` to fit it
// (proportions kept) and re-encodes them, upright, in their own format where this system
// writes it and as JPEG otherwise (see fittedExtension), through a file in `scratch`;
// every other part is read as it is.
[[nodiscard]] show::PackageWriter::SourceLoader fittingLoader(show::PictureSize box,
                                                              std::filesystem::path scratch);

// The extension a picture fittingLoader shrinks is stored with: `ext` itself when this
// system writes that format, else ".jpg" (HEIC, AVIF, WebP and JPEG XL have no writer).
[[nodiscard]] std::string fittedExtension(const std::string& ext);

// Gives each picture item that fittingLoader will shrink into JPEG the extension ".jpg", so
// its record names what the package holds. Returns the names of the files so changed.
[[nodiscard]] std::vector<std::string> relabelFittedPictures(show::PackageWriter& writer,
                                                             show::PictureSize box);

// The size a w x h picture takes when fitted into box (unchanged when it fits already).
[[nodiscard]] show::PictureSize fittedSize(int width, int height, show::PictureSize box);

}  // namespace showtool
