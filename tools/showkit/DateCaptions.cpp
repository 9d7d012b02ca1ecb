/*
 * Fills empty captions in place: each picture's source file is opened, its first part is searched
 * for an EXIF block, and the date found there becomes the caption text. Items must already be in
 * the writer when this runs.
 */
#include "tools/showkit/DateCaptions.h"

#include <cstdint>
#include <fstream>
#include <span>

#include "base/Exif.h"
#include "platform/PictureReader.h"

namespace showtool {

namespace {

// Cameras put the EXIF block at the front of the file; this much always holds it.
constexpr std::size_t kHeadBytes = 256 * 1024;

std::string dateTaken(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  // A file shorter than the buffer ends the read early, and gcount gives what arrived. A file that
  // did not open gives 0, so it ends up among the undated.
  head.resize(std::size_t(in.gcount()));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  return show::exifDateTaken(show::exifBlockOf(bytes));
}

}  // namespace

std::vector<std::string> addDateCaptions(show::PackageWriter& writer) {
  std::vector<std::string> undated;
  for (show::PackageWriter::Item& item : writer.Items) {
    if (!item.Record.CaptionText.empty() || item.source.empty() || !show::isPictureExtension(item.Record.Ext))
      continue;
    const std::string date = dateTaken(item.source);
    if (date.empty()) {
      undated.push_back(item.source.filename().string());
      continue;
    }
    item.Record.CaptionText = date;
    item.Record.CaptionShadow = 1;
  }
  return undated;
}

}  // namespace showtool
