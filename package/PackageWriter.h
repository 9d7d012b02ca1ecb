// Lays out a show package: blocks 1..7, the texts, the header and the mark, exactly as the
// reader expects them. Used by `showtool pack`, the tests and the demo show.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/ShowPackage.h"

namespace show {

class PackageWriter {
 public:
  struct Item {
    SlideRecord Record;  // caption and display fields; Start and sizes are filled in
    std::string Data;
    bool Compress = true;
  };
  struct Mask {
    uint8_t Format = 0;  // 0 BMP, 1 PNG, 2 GIF
    std::string Data;
    bool Compress = true;
  };
  struct Melody {
    std::string Ext;
    std::string Data;
    bool Compress = true;
  };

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

  // The package bytes, to be appended to a player executable.
  Result<std::string> build() const;

  // Writes `player`'s bytes followed by the package to `out` (replacing it), executable.
  Status write(const std::filesystem::path& out, const std::filesystem::path& player) const;
};

// zlib stream (RFC 1950) of `data`.
Result<std::string> Compress(const std::string& data, int level = 6);

}  // namespace show
