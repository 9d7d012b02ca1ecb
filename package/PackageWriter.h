// Lays out a show package: blocks 1..7, the texts, the header and the mark, exactly as the
// reader expects them. Used by `showtool pack`, the tests and the demo show.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/ShowPackage.h"

namespace show {

class PackageWriter {
 public:
  // An item, mask or melody holds its bytes in Data, or names the file they are read from
  // (source) when the package is written, so a large show never sits in memory whole.
  struct Item {
    SlideRecord Record;  // caption and display fields; Start and sizes are filled in
    std::string Data;
    bool Compress = true;
    std::filesystem::path source = {};
  };
  struct Mask {
    uint8_t Format = 0;  // 0 BMP, 1 PNG, 2 GIF
    std::string Data;
    bool Compress = true;
    std::filesystem::path source = {};
  };
  struct Melody {
    std::string Ext;
    std::string Data;
    bool Compress = true;
    std::filesystem::path source = {};
  };
  // Where the bytes of a part go; the package is laid out once, to memory or to a file.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual Status put(const char* data, size_t size) = 0;
    // Overwrites bytes already put, `at` counted from the package's first byte.
    virtual Status patch(int64_t at, const char* data, size_t size) = 0;
    [[nodiscard]] virtual int64_t size() const = 0;  // bytes put so far
  };
  // Reads a part named by `source` (the whole file, unless loadSource is replaced, e.g.
  // by one that shrinks pictures).
  using SourceLoader = std::function<Result<std::string>(const std::filesystem::path& source)>;
  // Called after each item, mask and melody: parts done, parts in all, package bytes so far.
  using ProgressHandler = std::function<void(size_t done, size_t total, int64_t bytes)>;

  // Defaults, colours and flags. The counts and block sizes are computed by Build.
  PackageHeader Header;
  std::array<std::string, kExtraTextCount> Texts;
  std::vector<Item> Items;
  std::vector<Mask> Masks;
  std::vector<Melody> Melodies;
  std::string Lead;             // block 1, never read by the player
  std::string Preview;          // block 2, a BMP file stored plain
  std::string Banner;           // block 3
  std::string Background;       // picture file; stored compressed in block 6
  std::string BackgroundExt;    // e.g. ".jpg"
  std::string GapBeforeHeader;  // bytes between the texts and the header (normally none)
  int CompressionLevel = 6;

  SourceLoader loadSource;
  ProgressHandler onPartWritten;
  // Largest show file (player and package) allowed; the format's offsets are signed 32-bit.
  int64_t sizeLimit = kMaxShowFileSize;

  // The package bytes, to be appended to a player executable.
  Result<std::string> build() const;

  // Lays the package out into `sink`, one part in memory at a time. `leadBytes` counts
  // what precedes the package in the file (the player), for the size limit.
  Status writeTo(Sink& sink, int64_t leadBytes = 0) const;

  // Writes `player`'s bytes followed by the package to `out`, executable. The show is
  // written to a temporary file beside `out` and renamed over it only when complete, so a
  // failure (a full disk, an unreadable part) leaves `out` as it was and nothing else.
  Status write(const std::filesystem::path& out, const std::filesystem::path& player) const;

  static constexpr int64_t kMaxShowFileSize = 0x7FFFFFFF;
};

// The whole file at `path`.
Result<std::string> readWholeFile(const std::filesystem::path& path);

// zlib stream (RFC 1950) of `data`.
Result<std::string> Compress(const std::string& data, int level = 6);

}  // namespace show
