/*
 * Looks at the first bytes of files to tell whether a player is a Windows program and which
 * pictures of a package need to become JPEG. The conversion walks the writer's items, puts each
 * replacement into the scratch folder and points the item at it, so it has to run before the
 * package is written. The returned list names the scratch files, which must stay until then.
 */
#include "tools/showkit/WindowsFormats.h"

#include <cstdint>
#include <fstream>

#include "base/PictureBudget.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"

namespace showtool {

namespace fs = std::filesystem;

namespace {

// The quality of the converted pictures: a photo's detail, at about a third of the size
// of a lossless copy.
constexpr int kJpegQuality = 92;

// A file that cannot be opened gives an empty string and a short one gives what it has, since
// gcount() counts only the bytes that were read.
std::string head(const fs::path& file, std::size_t bytes) {
  std::ifstream in(file, std::ios::binary);
  std::string out(bytes, '\0');
  in.read(out.data(), std::streamsize(out.size()));
  out.resize(std::size_t(in.gcount()));
  return out;
}

show::PictureFormat formatOf(const fs::path& file) {
  const std::string h = head(file, 64);
  return show::sniffPictureFormat({reinterpret_cast<const std::uint8_t*>(h.data()), h.size()});
}

bool needsConverting(show::PictureFormat f) {
  using F = show::PictureFormat;
  return f == F::Heif || f == F::Avif || f == F::Jxl || f == F::WebP;
}

}  // namespace

bool isWindowsPlayer(const fs::path& player) {
  return head(player, 2) == "MZ";
}

show::Result<Conversion> convertForWindowsPlayer(show::PackageWriter& writer, const fs::path& scratch) {
  Conversion done;
  auto failWith = [&](const std::string& why) -> show::Result<Conversion> {
    std::error_code ec;
    for (const fs::path& f : done.files) fs::remove(f, ec);
    return show::fail(why);
  };
  for (std::size_t i = 0; i < writer.Items.size(); ++i) {
    show::PackageWriter::Item& item = writer.Items[i];
    if (item.source.empty() || !show::isPictureExtension(item.Record.Ext)) continue;
    // The bytes decide, not the extension: a HEIC picture named ".jpg" is converted too.
    const show::PictureFormat format = formatOf(item.source);
    if (!needsConverting(format)) continue;
    const std::string name = item.source.filename().string();
    auto picture = show::readPicture(item.source.string());
    if (!picture) return failWith(name + ": cannot be converted for the Windows player: " + picture.error());
    // The item's index keeps the names apart when two folders both hold an IMG_1.heic.
    const fs::path jpeg = scratch / ("windows-" + std::to_string(i) + ".jpg");
    if (show::Status s = show::writePicture(picture.value(), jpeg.string(), kJpegQuality); !s) {
      // Listed before failing, so that failWith also removes a partly written JPEG.
      done.files.push_back(jpeg);
      return failWith(name + ": cannot be converted for the Windows player: " + s.error());
    }
    done.files.push_back(jpeg);
    item.source = jpeg;
    item.Record.Ext = ".jpg";
    done.notes.push_back(name + ": " + show::pictureFormatName(format) +
                         " converted to JPEG for the Windows player");
  }
  return done;
}

}  // namespace showtool
