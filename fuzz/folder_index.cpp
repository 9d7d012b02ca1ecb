// libFuzzer target: the kept folder index and the kept place in the cycle, as found in the
// user's cache folder. Whatever the reader accepts must name only plain names inside its
// followed folders and must come back the same through the writer; the same bytes as a
// show title must give a kept file name that stays inside the cache folder. A leading byte
// of 0 makes the rest a sealed index (a valid checksum added), so the checks behind the
// checksum are reached too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "player/FolderIndex.h"

namespace {

bool plain(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void checkIndex(std::span<const std::uint8_t> bytes) {
  const auto index = show::readFolderIndex(bytes);
  if (!index) return;
  for (const show::IndexedFolder& f : index->folders) {
    if (f.root >= index->roots.size()) std::abort();
    std::size_t start = 0;
    while (!f.rel.empty()) {
      const std::size_t slash = f.rel.find('/', start);
      if (!plain(f.rel.substr(start, slash == std::string::npos ? slash : slash - start))) std::abort();
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  for (const show::IndexedPhoto& p : index->photos)
    if (p.folder >= index->folders.size() || !plain(p.name)) std::abort();
  const auto again = show::writeFolderIndex(index.value());
  if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
}

// The body with the file's magic, version and checksum around it.
std::vector<std::uint8_t> sealed(std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> bytes = {'P', 'V', 'X', 'F', 'I', 'D', 'X', 0};
  for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(show::kFolderIndexVersion >> (8 * i)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(h >> (8 * i)));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (size > 0 && data[0] == 0)
    checkIndex(sealed(bytes.subspan(1)));
  else
    checkIndex(bytes);
  if (const auto place = show::readCyclePlace(bytes)) {
    const auto again = show::writeCyclePlace(place.value());
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
  }
  const std::string name = show::keptFileName(std::string(reinterpret_cast<const char*>(data), size), "key");
  if (name.empty() || name.size() > 60 ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") !=
          std::string::npos)
    std::abort();
  return 0;
}
