// libFuzzer target: the show package reader and blob streaming on arbitrary bytes, held in
// memory. Every blob the package names is streamed out; none may deliver more than it
// declares.
#include <cstdint>
#include <cstdlib>

#include "base/ByteSource.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"

namespace {

// Declared sizes up to the cap are legal; streaming hundreds of megabytes per input would
// only slow the fuzzer down without reaching new code.
constexpr int64_t kMaxFuzzOutput = int64_t{1} << 20;

void drain(show::ByteSource& source, const show::Result<show::BlobRef>& blob) {
  if (!blob || blob->FullSize > kMaxFuzzOutput) return;
  int64_t got = 0;
  (void)show::readBlob(source, blob->Compressed, blob->Position, blob->StoredSize, blob->FullSize,
                       [&](const char*, size_t n) {
                         got += static_cast<int64_t>(n);
                         return show::success();
                       });
  if (got > blob->FullSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::MemoryByteSource source(data, size);
  (void)show::readShowPackage(source, true);
  auto loaded = show::readShowPackage(source, false);
  if (!loaded) return 0;
  show::ShowPackage& p = loaded.value();
  for (size_t i = 0; i < p.Items.size(); ++i) {
    (void)show::safeExtension(p.Items[i].Ext);
    (void)show::isVideoExtension(p.Items[i].Ext);
    drain(source, p.itemBlob(i));
  }
  for (size_t i = 0; i < p.Masks.size(); ++i) drain(source, p.maskBlob(i));
  for (size_t i = 0; i < p.Melodies.size(); ++i) drain(source, p.melodyBlob(i));
  drain(source, p.backgroundBlob());
  drain(source, p.previewBlob());
  show::keepOneRandomMelody(p, p.Header.PlayOneRandom, [](int n) { return n - 1; });
  return 0;
}
