// libFuzzer target: the EXIF reader on its own. The input is read both as a picture file
// (the block is found in a JPEG, PNG, WebP or TIFF and then read) and as a bare EXIF block,
// and what comes out must keep its promises: the block found lies inside the file, the
// orientation is 1..8, and a date is empty or a real "YYYY-MM-DD".
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/Exif.h"

namespace {

bool digits(const std::string& s, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < at + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

void checkBlock(std::span<const std::uint8_t> exif) {
  const int orientation = show::exifOrientation(exif);
  if (orientation < 1 || orientation > 8) std::abort();
  const std::string date = show::exifDateTaken(exif);
  if (date.empty()) return;
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !digits(date, 0, 4) || !digits(date, 5, 2) ||
      !digits(date, 8, 2))
    std::abort();
  const int month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
  if (std::stoi(date.substr(0, 4)) < 1800 || month < 1 || month > 12 || day < 1 || day > 31) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const std::span<const std::uint8_t> block = show::exifBlockOf(file);
  if (!block.empty() &&
      (block.data() < file.data() || block.data() + block.size() > file.data() + file.size()))
    std::abort();
  checkBlock(block);
  checkBlock(file);
  return 0;
}
