// libFuzzer target: the `showtool pack` manifest parser on arbitrary text. Every file it
// names reads as a few fixed bytes, so no input touches the disk. Anything it refuses must
// be refused with a std::runtime_error and a reason, as showtool reports it; any other
// exception or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Command.h"
#include "Manifest.h"

// pack.cpp registers its command and its Run uses these; the fuzzer only calls the parser,
// so they stand in for main.cpp (which holds main()).
namespace showtool {
std::vector<CommandInfo>& commands() {
  static std::vector<CommandInfo> all;
  return all;
}
bool wantsHelp(const Args&) {
  return false;
}
std::filesystem::path defaultPlayer() {
  return {};
}
int writeShow(const char*, const show::PackageWriter&, const std::filesystem::path&,
              const std::filesystem::path&) {
  return 1;
}
}  // namespace showtool

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const show::PackageWriter w = showtool::parseManifest(
        text, "manifest", "/show", [](const std::filesystem::path& file) -> std::string {
          if (file.filename() == "missing") throw std::runtime_error("cannot read " + file.string());
          return "BM file bytes";
        });
    // What the parser accepts, the writer must be able to lay out or refuse cleanly.
    (void)w.build();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
