// libFuzzer target: the show package reader and blob extraction on arbitrary files.
// Every blob the package names is streamed out; none may deliver more than it declares.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Declared sizes up to the cap are legal; streaming hundreds of megabytes per input would
// only slow the fuzzer down without reaching new code.
constexpr int64_t kMaxFuzzOutput = int64_t{1} << 20;

void Drain(const fs::path& path, const show::Result<show::BlobRef>& blob) {
  if (!blob || blob->FullSize > kMaxFuzzOutput) return;
  int64_t got = 0;
  (void)show::readBlob(path, blob->Compressed, blob->Position, blob->StoredSize, blob->FullSize,
                       [&](const char*, size_t n) {
                         got += static_cast<int64_t>(n);
                         return show::success();
                       });
  if (got > blob->FullSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = show::getTempFolder().value();
  static const fs::path file = dir / "fuzz.scr";
  static const fs::path out = dir / "SSIMG";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }

  (void)show::readShowPackage(file, true);
  auto loaded = show::readShowPackage(file, false);
  if (!loaded) return 0;
  show::ShowPackage& p = loaded.value();
  for (size_t i = 0; i < p.Items.size(); ++i) {
    (void)show::safeExtension(p.Items[i].Ext);
    Drain(file, p.itemBlob(i));
  }
  for (size_t i = 0; i < p.Masks.size(); ++i) Drain(file, p.maskBlob(i));
  for (size_t i = 0; i < p.Melodies.size(); ++i) Drain(file, p.melodyBlob(i));
  Drain(file, p.backgroundBlob());
  Drain(file, p.previewBlob());
  // The file path of extraction too, for the first item.
  if (auto first = p.itemBlob(0); first && first->FullSize <= kMaxFuzzOutput)
    (void)show::extractBlob(file, out.string() + show::safeExtension(p.Items[0].Ext), first.value());
  show::keepOneRandomMelody(p, [](int n) { return n - 1; });
  return 0;
}
