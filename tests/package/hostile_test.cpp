// Packages that lie: every size and offset pushed to the edges, blocks that overlap or
// wrap, a cut trailer, a zlib bomb. Each must be refused (the whole load, or the one blob)
// without a crash and without a large allocation.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <limits>

#include "PackageTestUtil.h"
#include "ZeroBomb.h"
#include "package/Blob.h"

namespace show::test {
namespace {

// The largest value a signed 32-bit field can hold. Packages store sizes and offsets in such
// fields, so adding anything to this value overflows unless the reader computes in a wider type.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kGiB = int64_t{1} << 30;

// Overwrites four bytes in place, lowest byte first, so nothing after them moves: 572 (0x23C) is
// written as 3C 02 00 00. The cast to unsigned before the shift gives negative values their two's
// complement bytes, so -1 becomes four FF bytes. The caller must keep at through at + 3 inside the
// string, because operator[] does not check.
void putI32(std::string& s, int64_t at, int32_t v) {
  for (int k = 0; k < 4; ++k)
    s[static_cast<size_t>(at + k)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// Built on first use and kept for the whole run, since producing a stream that stands for a
// gigabyte is slow. The fixture, the case table and the bomb test must all agree on its exact
// length.
const std::string& zeroBomb() {
  static const std::string bomb = zeroBombStream(kGiB);
  return bomb;
}

// The sample show with the bomb as a third item, stored as it is (so its record can then
// be made to claim it is compressed).
struct Fixture {
  // The untouched package. Tests copy this string and patch the copy, so the offsets computed from
  // good stay valid for every case.
  std::string bytes;
  ShowPackage good;
  int64_t header = 0;  // file offset of the PackageHeader
  // File offset of the record for item i. Records sit back to back at the start of their area, so
  // adding a field's offset (0 Start, 4 Size, 8 CompressedSize) gives the place to patch.
  int64_t item(size_t i) const { return good.itemAreaStart() + static_cast<int64_t>(i) * kSlideRecordSize; }
  int64_t mask(size_t i) const { return good.maskAreaStart() + static_cast<int64_t>(i) * kMaskRecordSize; }
  int64_t melody(size_t i) const {
    return good.musicAreaStart() + static_cast<int64_t>(i) * kMelodyRecordSize;
  }
};

// Built once and shared by the tests here. The package is written out and read back so that the
// patch offsets come from the parsed layout, not from a second hand-kept calculation.
const Fixture& Sample() {
  static const Fixture f = [] {
    PackageWriter w = sampleWriter();
    PackageWriter::Item bomb;
    bomb.Record.Ext = ".bmp";
    bomb.Data = zeroBomb();
    // Storing the stream plain makes its Size the length of the zlib data and leaves
    // CompressedSize at 0. A case later swaps the meaning by writing that length into
    // CompressedSize and a claimed length into Size.
    bomb.Compress = false;
    w.Items.push_back(bomb);
    Fixture x;
    x.bytes = buildShow(w);
    const fs::path path = scratchDir() / "sample.scr";
    writeAll(path, x.bytes);
    x.good = readShowPackage(path, false).value();
    // The header opens the fixed-size trailer, so it is located by counting back from the end of
    // the file.
    x.header = static_cast<int64_t>(x.bytes.size()) - kTrailerSize;
    return x;
  }();
  return f;
}

// The stage at which a package is expected to be turned away. LoadFails means readShowPackage
// itself refuses; the three blob outcomes mean the load succeeds and at least one blob of that
// kind, and of no other kind, is refused. Loads means every item, mask and melody reference is
// accepted, even if its bytes are no longer meaningful.
enum class Outcome { LoadFails, ItemFails, MaskFails, MelodyFails, Loads };

struct HostileCase {
  const char* name;
  // Receives a fresh copy of the sample bytes to damage, plus the intact fixture for finding
  // offsets.
  std::function<void(std::string&, const Fixture&)> patch;
  Outcome expect;
};

// Every blob the package names, streamed through a counting sink; returns false on the
// first one that is delivered beyond its declared size.
bool extractEverything(const ShowPackage& p, const fs::path& path) {
  auto drain = [&](const Result<BlobRef>& b) {
    // A blob refused before any read has delivered nothing, so it counts as a pass.
    if (!b) return true;
    int64_t got = 0;
    Status s =
        readBlob(path, b->Compressed, b->Position, b->StoredSize, b->FullSize, [&](const char*, size_t n) {
          got += static_cast<int64_t>(n);
          return success();
        });
    // The verdict rests on the byte count alone. A read that fails part way, for example on bytes
    // that are not a zlib stream, still passes as long as the sink got no more than FullSize.
    return got <= b->FullSize;
  };
  // The &= operator does not short-circuit, so the remaining blobs are still drained after one
  // overruns.
  bool ok = true;
  for (size_t i = 0; i < p.Items.size(); ++i) ok &= drain(p.itemBlob(i));
  for (size_t i = 0; i < p.Masks.size(); ++i) ok &= drain(p.maskBlob(i));
  for (size_t i = 0; i < p.Melodies.size(); ++i) ok &= drain(p.melodyBlob(i));
  ok &= drain(p.backgroundBlob());
  ok &= drain(p.previewBlob());
  return ok;
}

// Makes a patch that writes one header field. The value is captured by copy because the lambda
// outlives this call, and it is taken as 64 bits so that file lengths can be passed directly
// before being narrowed to the stored width. Header(8, -1) turns ItemCount into FF FF FF FF.
auto Header(int field, int64_t value) {
  return [=](std::string& s, const Fixture& f) { putI32(s, f.header + field, static_cast<int32_t>(value)); };
}
auto itemField(size_t item, int field, int64_t value) {
  return
      [=](std::string& s, const Fixture& f) { putI32(s, f.item(item) + field, static_cast<int32_t>(value)); };
}

std::vector<HostileCase> cases() {
  const Fixture& f = Sample();
  const int64_t len = static_cast<int64_t>(f.bytes.size());
  const int64_t bombStart = f.good.Items[2].Start;
  const auto bombSize = static_cast<int32_t>(zeroBomb().size());
  // Item Start values count from DataStart, so 0 names the lead block and -1 the byte before the
  // package data. Overlap is accepted as long as a blob ends before the texts: sharing another
  // item's bytes or running into the mask records loads, while starting ten bytes before
  // ExtraDataStart is refused. For MaskCount, the division gives the whole records that fit and
  // may round down, so adding 2 always claims more than the area holds.
  std::vector<HostileCase> c = {
      {"DataSize 0", Header(0, 0), Outcome::LoadFails},
      {"DataSize -1", Header(0, -1), Outcome::LoadFails},
      {"DataSize past the file", Header(0, len + 1), Outcome::LoadFails},
      {"DataSize 2^31-1", Header(0, kMax), Outcome::LoadFails},
      {"ItemCount -1", Header(8, -1), Outcome::LoadFails},
      {"ItemCount 2^31-1", Header(8, kMax), Outcome::LoadFails},
      {"ItemCount x 572 above 2^31",
       [](std::string& s, const Fixture& x) {
         // The true product is 2147698696, which is 215048 above 2^31, so a signed 32-bit result
         // would be negative and would slip under an upper limit.
         putI32(s, x.header + 8, 3754718);  // 3754718 x 572 wraps a 32-bit product
         putI32(s, x.header + 28, kMax);
       },
       Outcome::LoadFails},
      {"MelodyCount 2^31-1", Header(12, kMax), Outcome::LoadFails},
      {"MaskCount -1", Header(16, -1), Outcome::LoadFails},
      {"MaskCount one too many", Header(16, 2 + f.good.Header.MaskAreaSize / kMaskRecordSize),
       Outcome::LoadFails},
      {"ItemAreaSize -1", Header(28, -1), Outcome::LoadFails},
      {"ItemAreaSize at the file end", Header(28, len), Outcome::LoadFails},
      {"ItemAreaSize 2^31-1", Header(28, kMax), Outcome::LoadFails},
      {"BackgroundSize -1", Header(32, -1), Outcome::LoadFails},
      {"BackgroundFullSize -1", Header(36, -1), Outcome::LoadFails},
      {"BackgroundFullSize 1 GiB", Header(36, kGiB), Outcome::LoadFails},
      {"MaskAreaSize 2^31-1", Header(40, kMax), Outcome::LoadFails},
      {"PreviewSize -1", Header(44, -1), Outcome::LoadFails},
      {"MusicAreaSize at the file end", Header(48, len), Outcome::LoadFails},
      {"BannerSize 2^31-1", Header(56, kMax), Outcome::LoadFails},
      {"LeadSize + PreviewSize wrap 32 bits",
       [](std::string& s, const Fixture& x) {
         // Twice 2^31-1 is 4294967294, which reads as -2 in signed 32 bits. A wrapped sum would
         // move the later blocks back by two bytes instead of far past the file.
         putI32(s, x.header + 60, kMax);
         putI32(s, x.header + 44, kMax);
       },
       Outcome::LoadFails},
      {"blocks reach into the header", Header(60, f.good.Header.LeadSize + 175), Outcome::LoadFails},
      {"truncated trailer", [](std::string& s, const Fixture&) { s.pop_back(); }, Outcome::LoadFails},
      {"file shorter than a trailer", [](std::string& s, const Fixture&) { s = s.substr(s.size() - 100); },
       Outcome::LoadFails},
      {"text runs into the header",
       [](std::string& s, const Fixture& x) {
         // A text starts with a 16-bit length, so two FF bytes make the first one claim 65535
         // bytes, more than remain before the header.
         s[static_cast<size_t>(x.good.ExtraDataStart)] = '\xff';
         s[static_cast<size_t>(x.good.ExtraDataStart + 1)] = '\xff';
       },
       Outcome::LoadFails},
      {"item Start -1", itemField(0, 0, -1), Outcome::ItemFails},
      {"item Start 0 (lead block)", itemField(1, 0, 0), Outcome::Loads},
      {"item Start at the file end", itemField(1, 0, len), Outcome::ItemFails},
      {"item Start 2^31-1", itemField(1, 0, kMax), Outcome::ItemFails},
      {"item Start + Size wraps",
       [](std::string& s, const Fixture& x) {
         // 2147483637 + 100 is 90 beyond the signed 32-bit maximum, so a 32-bit end position would
         // turn negative and look as if it lay before the limit.
         putI32(s, x.item(1) + 0, kMax - 10);
         putI32(s, x.item(1) + 4, 100);
       },
       Outcome::ItemFails},
      {"item Size -1", itemField(1, 4, -1), Outcome::ItemFails},
      {"item Size 2^31-1 plain", itemField(1, 4, kMax), Outcome::ItemFails},
      {"item CompressedSize -1", itemField(0, 8, -1), Outcome::ItemFails},
      {"item overlaps the texts and trailer", itemField(1, 0, f.good.ExtraDataStart - f.good.DataStart - 10),
       Outcome::ItemFails},
      {"two items share one blob", itemField(1, 0, f.good.Items[0].Start), Outcome::Loads},
      {"item blob overlaps the mask records", itemField(1, 0, f.good.maskAreaStart() - f.good.DataStart - 4),
       Outcome::Loads},
      {"mask Start 2^31-1", [](std::string& s, const Fixture& x) { putI32(s, x.mask(0), kMax); },
       Outcome::MaskFails},
      {"melody Start -1", [](std::string& s, const Fixture& x) { putI32(s, x.melody(0), -1); },
       Outcome::MelodyFails},
      {"melody Start from DataStart instead of block 7",
       [](std::string& s, const Fixture& x) {
         // Counted from DataStart this value names ExtraDataStart itself. Melodies count from the
         // music area, so it really lands beyond the texts' start by the distance between the two
         // bases.
         putI32(s, x.melody(1), static_cast<int32_t>(x.good.ExtraDataStart - x.good.DataStart));
       },
       Outcome::MelodyFails},
      {"1 GiB zlib bomb declared as 1 GiB",
       [=](std::string& s, const Fixture& x) {
         // Size holds the unpacked length and CompressedSize the stored one. The claim is true
         // here, yet the item is refused on its declared size before anything is inflated.
         putI32(s, x.item(2) + 4, static_cast<int32_t>(kGiB));
         putI32(s, x.item(2) + 8, bombSize);
       },
       Outcome::ItemFails},
      {"1 GiB zlib bomb declared as 1 MiB",
       [=](std::string& s, const Fixture& x) {
         // A declared size of 1048576 bytes is acceptable, so the reference is granted. Protection
         // then depends on the read stopping there, which extractEverything checks.
         putI32(s, x.item(2) + 4, 1 << 20);
         putI32(s, x.item(2) + 8, bombSize);
       },
       Outcome::Loads},
  };
  (void)bombStart;
  return c;
}

// The second number in statm is the resident size in pages. With 4096-byte pages each counts as 4
// KiB, so 2560 pages give 10240. If the file can't be read the result is 0, which makes the growth
// computed from it look larger, not smaller.
long currentRssKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs `fn` in a child process and returns how far its peak resident size rose above
// where it started, in KiB, so earlier tests' peaks cannot hide this one's.
long peakGrowthKb(const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // Measured inside the child, because the pages it shares with the parent after fork already
    // count as resident.
    const long before = currentRssKb();
    fn();
    // On Linux ru_maxrss is the highest resident size so far, in KiB, the same unit as
    // currentRssKb. It also catches memory that fn has already freed.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const long growth = ru.ru_maxrss - before;
    (void)!write(fds[1], &growth, sizeof growth);
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent, so
    // the child neither continues the test run nor prints its output twice.
    _exit(0);
  }
  // The parent must drop its own write end before reading. Otherwise a child that dies without
  // writing would leave the pipe open and the read would wait forever.
  close(fds[1]);
  long growth = -1;
  // A child that crashed or left early wrote nothing, so the read meets the end of the pipe and
  // the caller sees -1.
  if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return growth;
}

TEST(HostilePackage, EachIsRefusedWithoutCrashOrOverrun) {
  const Fixture& f = Sample();
  const fs::path path = scratchDir() / "hostile.scr";
  for (const HostileCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case starts from the intact bytes, so patches never add up.
    std::string bytes = f.bytes;
    c.patch(bytes, f);
    writeAll(path, bytes);
    auto p = readShowPackage(path, false);
    if (c.expect == Outcome::LoadFails) {
      EXPECT_FALSE(p.ok());
      continue;
    }
    ASSERT_TRUE(p.ok()) << p.error();
    // The settings-only read must accept whatever the full read accepts, including packages whose
    // individual blobs are bad.
    EXPECT_TRUE(readShowPackage(path, true).ok());
    bool itemFails = false, maskFails = false, melodyFails = false;
    for (size_t i = 0; i < p->Items.size(); ++i) itemFails |= !p->itemBlob(i).ok();
    for (size_t i = 0; i < p->Masks.size(); ++i) maskFails |= !p->maskBlob(i).ok();
    for (size_t i = 0; i < p->Melodies.size(); ++i) melodyFails |= !p->melodyBlob(i).ok();
    // Equality, not implication: a case marked ItemFails must leave the masks and melodies usable,
    // and a case marked Loads must have no refusals at all.
    EXPECT_EQ(itemFails, c.expect == Outcome::ItemFails);
    EXPECT_EQ(maskFails, c.expect == Outcome::MaskFails);
    EXPECT_EQ(melodyFails, c.expect == Outcome::MelodyFails);
    EXPECT_TRUE(extractEverything(p.value(), path));
  }
}

TEST(HostilePackage, BombIsCutAtItsDeclaredSize) {
  const Fixture& f = Sample();
  std::string bytes = f.bytes;
  putI32(bytes, f.item(2) + 4, 1 << 20);
  putI32(bytes, f.item(2) + 8, static_cast<int32_t>(zeroBomb().size()));
  const fs::path path = scratchDir() / "bomb.scr";
  writeAll(path, bytes);
  auto p = readShowPackage(path, false);
  ASSERT_TRUE(p.ok()) << p.error();
  const fs::path out = scratchDir() / "SSIMG.bmp";
  // Stopping at the declared size counts as success: the output is the first 1 MiB of the
  // gigabyte, not an error.
  ASSERT_TRUE(extractBlob(path, out, p->itemBlob(2).value()).ok());
  EXPECT_EQ(fs::file_size(out), 1u << 20);
  EXPECT_EQ(readAll(out), std::string(1 << 20, '\0'));
  // Asked for directly, a declared gigabyte is over the cap and refused.
  EXPECT_FALSE(extractBlob(path, out, true, p->itemBlob(2)->Position, p->itemBlob(2)->StoredSize, kGiB).ok());
}

// Every header field at every edge value: nothing may crash or run over, whatever the
// outcome. Run in a child process that reports its peak memory.
TEST(HostilePackage, EdgeValueSweepStaysSmall) {
  const Fixture& f = Sample();
  const int64_t len = static_cast<int64_t>(f.bytes.size());
  // Offsets of the counts and block sizes, which decide where everything else is looked for. The
  // stored file length at 4 is left out, as are fields such as Seconds at 20 that do not shape the
  // layout.
  const int fields[] = {0, 8, 12, 16, 28, 32, 36, 40, 44, 48, 56, 60};
  const int64_t values[] = {0, -1, len, len - kTrailerSize, kMax, std::numeric_limits<int32_t>::min()};
  const fs::path path = scratchDir() / "sweep.scr";
  const fs::path records = scratchDir() / "records.scr";
  int failures = 0;
  const long growthKb = peakGrowthKb([&] {
    for (int field : fields)
      for (int64_t v : values) {
        std::string bytes = f.bytes;
        putI32(bytes, f.header + field, static_cast<int32_t>(v));
        writeAll(path, bytes);
        auto p = readShowPackage(path, false);
        // A refused load is as good as an accepted one here; only a blob that overruns its
        // declared size is a failure.
        if (p && !extractEverything(p.value(), path)) ++failures;
      }
    for (int field : {0, 4, 8})
      for (int64_t v : values) {
        std::string bytes = f.bytes;
        // Item and melody records both begin with Start, Size and CompressedSize, so the same
        // field offset damages one of each in a single pass.
        putI32(bytes, f.item(0) + field, static_cast<int32_t>(v));
        putI32(bytes, f.melody(0) + field, static_cast<int32_t>(v));
        writeAll(records, bytes);
        auto p = readShowPackage(records, false);
        if (p && !extractEverything(p.value(), records)) ++failures;
      }
    // The count lives in the child's copy of memory, which the parent never sees. Leaving before
    // peakGrowthKb writes its figure makes the parent get -1, so the check below fails.
    if (failures) _exit(3);
  });
  ASSERT_GE(growthKb, 0) << "the sweep failed or crashed in the child";
  // Stored in the test report even when the limit is met, so slow growth can be followed.
  RecordProperty("peak_growth_kb", static_cast<int>(growthKb));
  // The sample file itself is about 1 MiB; nothing in the sweep may allocate by the
  // header's word. AddressSanitizer keeps freed blocks in quarantine, which inflates the
  // resident size without any large allocation, so the figure only means something in
  // an ordinary build.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KiB";
#endif
}

}  // namespace
}  // namespace show::test
