// libFuzzer target: the `showtool pack` manifest reader on arbitrary text. The parts the
// manifest names are read as a few fixed bytes, so no input touches the disk (the small
// parts read at once name files of a folder that does not exist, and are refused). Anything
// it refuses must be refused with a std::runtime_error and a reason, as showtool reports
// it; any other exception or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/showkit/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    showtool::Manifest m = showtool::readManifestText(text, "manifest", "/nonexistent-show");
    m.writer.loadSource = [](const std::filesystem::path& file) -> show::Result<std::string> {
      if (file.filename() == "missing") return show::fail("cannot read " + file.string());
      return std::string("BM file bytes");
    };
    // What the reader accepts, the writer must be able to lay out or refuse cleanly.
    (void)m.writer.build();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
