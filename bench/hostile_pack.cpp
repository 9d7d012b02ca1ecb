// Packs a manifest the way `showtool pack` does but without its checks, so a by-hand
// measurement (scripts/measure-hostile) can give the player the hostile shows that pack
// rightly refuses: a picture of zeros, a GIF or BMP declaring far more pixels than its
// bytes hold.
//   bench_hostile_pack MANIFEST.json SHOW PLAYER
#include <cstdio>
#include <exception>

#include "tools/showkit/Manifest.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_hostile_pack MANIFEST.json SHOW PLAYER\n");
    return 2;
  }
  try {
    const showtool::Manifest manifest = showtool::readManifestFile(argv[1]);
    if (const show::Status s = manifest.writer.write(argv[2], argv[3]); !s.ok()) {
      std::fprintf(stderr, "bench_hostile_pack: %s\n", s.error().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_hostile_pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
