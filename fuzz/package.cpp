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
  (void)show::ReadBlob(path, blob->Compressed, blob->Position, blob->StoredSize, blob->FullSize,
                       [&](const char*, size_t n) {
                         got += static_cast<int64_t>(n);
                         return show::Ok();
                       });
  if (got > blob->FullSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = show::GetTempFolder().value();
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
    (void)show::SafeExtension(p.Items[i].Ext);
    Drain(file, p.ItemBlob(i));
  }
  for (size_t i = 0; i < p.Masks.size(); ++i) Drain(file, p.MaskBlob(i));
  for (size_t i = 0; i < p.Melodies.size(); ++i) Drain(file, p.MelodyBlob(i));
  Drain(file, p.BackgroundBlob());
  Drain(file, p.PreviewBlob());
  // The file path of extraction too, for the first item.
  if (auto first = p.ItemBlob(0); first && first->FullSize <= kMaxFuzzOutput)
    (void)show::ExtractBlob(file, out.string() + show::SafeExtension(p.Items[0].Ext), first.value());
  show::KeepOneRandomMelody(p, [](int n) { return n - 1; });
  return 0;
}
