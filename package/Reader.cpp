/*
 * Finds a package from the end of the file: the trailer gives the package's length, that gives its
 * start, and the block sizes added up from there give each block's place. The texts follow the
 * blocks, and the record tables are read last. Sizes are checked against the file before they are
 * used to seek or to allocate a table. Blob ranges of items, masks and melodies are checked only
 * when their location is asked for, so one bad item does not stop a show from loading; the
 * background is checked at load.
 */
#include <cctype>
#include <cstring>
#include <vector>

#include "base/ByteSource.h"
#include "base/Bytes.h"
#include "package/Records.h"
#include "package/ShowPackage.h"

namespace show {

namespace {

// Reads ranges of the show file, each checked to lie below `limit` first, so no size
// read from the package can make us seek or allocate past what the file holds.
class RangeReader {
 public:
  // `limit` is the first position that may not be read. The source is held by reference and must
  // outlive the reader.
  RangeReader(ByteSource& in, int64_t limit) : in_(in), limit_(limit) {}

  Status read(int64_t position, int64_t size, void* out, const char* what) {
    // Compares with the room left instead of adding position and size, which could overflow. With
    // a limit of 1000, 10 bytes at 990 pass and 11 fail; 0 bytes at 1000 pass without touching the
    // source.
    if (position < 0 || size < 0 || position > limit_ || size > limit_ - position)
      return fail(std::string(what) + " lies outside the package");
    if (size > 0 && !in_.read(position, out, static_cast<size_t>(size)))
      return fail(std::string("cannot read ") + what);
    return success();
  }

 private:
  ByteSource& in_;
  int64_t limit_;
};

// Indexed by block number like blockSizes and BlockStart, so the three must keep the same order;
// entry 0 is unused.
const char* const kBlockNames[8] = {"",
                                    "LeadSize",
                                    "PreviewSize",
                                    "BannerSize",
                                    "ItemAreaSize",
                                    "MaskAreaSize",
                                    "BackgroundSize",
                                    "MusicAreaSize"};

// Records of `count` x `recordSize` bytes at the start of a block of `blockSize`.
template <class Record, class Decode>
Result<std::vector<Record>> readRecords(RangeReader& reader, int64_t blockStart, int32_t count,
                                        int32_t blockSize, int recordSize, const char* what, Decode decode) {
  if (count < 0) return fail(std::string(what) + ": negative count");
  // Both factors are below 2^31, so the product fits 64 bits.
  const int64_t bytes = int64_t{count} * recordSize;
  // The block is already known to lie in the file, so this also bounds the allocation below: 100
  // records of 50 bytes need 5000, and a block of 4999 fails. A larger block is normal, because
  // the blobs follow the records.
  if (bytes > blockSize) return fail(std::string(what) + " do not fit their block");
  std::vector<unsigned char> raw(static_cast<size_t>(bytes));
  if (auto s = reader.read(blockStart, bytes, raw.data(), what); !s) return Failure{s.error()};
  std::vector<Record> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) records.push_back(decode(raw.data() + int64_t{i} * recordSize));
  return records;
}

// Turns a record's offset and sizes into a range of the file. With base 500000, start 2000, size
// 800 and compressedSize 300, the blob is 300 bytes at 502000 that inflate to 800; with
// compressedSize 0 it is 800 plain bytes.
Result<BlobRef> locate(const ShowPackage& p, int64_t base, int32_t start, int32_t size,
                       int32_t compressedSize, const char* what) {
  if (start < 0 || size < 0 || compressedSize < 0)
    return fail(std::string(what) + ": negative offset or size");
  BlobRef b;
  b.Compressed = compressedSize > 0;
  b.Position = base + start;
  b.StoredSize = b.Compressed ? compressedSize : size;
  b.FullSize = size;
  // Only a compressed blob can declare more than the file holds; a plain one is bounded by the
  // range check below.
  if (b.Compressed && b.FullSize > kMaxInflatedSize)
    return fail(std::string(what) + ": declared size is above the limit");
  // Blobs live in the data blocks, never in the player program, the texts or the trailer.
  const int64_t end = p.ExtraDataStart;
  // Tests StoredSize, the bytes really taken up in the file, as the unpacked size may rightly be
  // larger.
  if (b.Position < p.DataStart || b.Position > end || b.StoredSize > end - b.Position)
    return fail(std::string(what) + " lies outside the package's data");
  return b;
}

}  // namespace

Result<ShowPackage> readShowPackage(const std::filesystem::path& path, bool settingsOnly) {
  FileByteSource in(path);
  if (!in.isOpen()) return fail("cannot open " + path.string());
  auto p = readShowPackage(in, settingsOnly);
  // Only this overload knows a path; the other one reads from any byte source.
  if (p) p->Path = path;
  return p;
}

Result<ShowPackage> readShowPackage(ByteSource& in, bool settingsOnly) {
  const int64_t fileLength = in.size();
  if (fileLength < kTrailerSize) return fail("the file is too short to hold a show package");

  ShowPackage p;
  p.FileLength = fileLength;
  const int64_t headerStart = fileLength - kTrailerSize;

  RangeReader reader(in, fileLength);
  unsigned char trailer[kTrailerSize];
  if (auto s = reader.read(headerStart, kTrailerSize, trailer, "the trailer"); !s) return Failure{s.error()};
  // The mark follows the header and ends the file. It is compared before any header field is
  // decoded.
  if (std::memcmp(trailer + kPackageHeaderSize, kPackageMark, kPackageMarkSize) != 0)
    return fail("no show package: the file does not end with the package mark");

  PackageHeader& h = p.Header;
  h = decodeHeader(trailer);
  // The stored length is whatever the builder saw; the file may since have been renamed,
  // copied or signed, so only the real length counts.
  h.FileLength = static_cast<int32_t>(fileLength);

  // DataSize includes the trailer, so a smaller value is impossible. After this check DataStart
  // lies between 0 and the header's start.
  if (h.DataSize < kTrailerSize || h.DataSize > fileLength) return fail("DataSize does not fit the file");
  // A file of 510000 bytes with a DataSize of 10000 has its package at 500000, behind the player.
  p.DataStart = fileLength - h.DataSize;

  const int32_t blockSizes[8] = {0,
                                 h.LeadSize,
                                 h.PreviewSize,
                                 h.BannerSize,
                                 h.ItemAreaSize,
                                 h.MaskAreaSize,
                                 h.BackgroundSize,
                                 h.MusicAreaSize};
  // Runs through the blocks in 64 bits. With sizes 0, 1000 and 200 for the first three, blocks 1
  // and 2 both start at DataStart, block 3 at +1000 and block 4 at +1200.
  int64_t at = p.DataStart;
  for (int k = 1; k <= 7; ++k) {
    if (blockSizes[k] < 0) return fail(std::string(kBlockNames[k]) + " is negative");
    p.BlockStart[k] = at;
    at += blockSizes[k];
    if (at > headerStart) return fail(std::string(kBlockNames[k]) + " runs past the package");
  }
  // End of the last block: the texts start here, and locate lets no blob reach beyond it.
  p.ExtraDataStart = at;

  // The texts must end before the header; whatever lies between them and it is ignored.
  RangeReader textReader(in, headerStart);
  for (int i = 0; i < kExtraTextCount; ++i) {
    unsigned char len[2];
    if (auto s = textReader.read(at, 2, len, "a text's length"); !s) return Failure{s.error()};
    // Low byte first, as the writer stores it: 44, 1 gives 300. The range is 0 to 65535.
    const int64_t n = len[0] | len[1] << 8;
    std::string& text = p.Texts[static_cast<size_t>(i)];
    text.resize(static_cast<size_t>(n));
    if (auto s = textReader.read(at + 2, n, text.data(), "a text"); !s) return Failure{s.error()};
    at += 2 + n;
  }
  // Header, texts and block starts are filled in by now. The record lists stay empty, so itemBlob,
  // maskBlob and melodyBlob fail for any index, although the header still holds the counts.
  if (settingsOnly) return p;

  auto items = readRecords<SlideRecord>(reader, p.itemAreaStart(), h.ItemCount, h.ItemAreaSize,
                                        kSlideRecordSize, "the item records", decodeSlide);
  if (!items) return Failure{items.error()};
  p.Items = std::move(items.value());
  auto masks = readRecords<MaskRecord>(reader, p.maskAreaStart(), h.MaskCount, h.MaskAreaSize,
                                       kMaskRecordSize, "the mask records", decodeMask);
  if (!masks) return Failure{masks.error()};
  p.Masks = std::move(masks.value());
  auto melodies = readRecords<MelodyRecord>(reader, p.musicAreaStart(), h.MelodyCount, h.MusicAreaSize,
                                            kMelodyRecordSize, "the melody records", decodeMelody);
  if (!melodies) return Failure{melodies.error()};
  p.Melodies = std::move(melodies.value());

  // The loader extracts the background itself, so a bad one fails the whole load.
  if (h.BackgroundSize > 0) {
    if (auto b = p.backgroundBlob(); !b) return Failure{b.error()};
  }
  return p;
}

Result<BlobRef> ShowPackage::itemBlob(size_t index) const {
  if (index >= Items.size()) return fail("no such item");
  const SlideRecord& r = Items[index];
  // Item and mask offsets count from the start of the package.
  return locate(*this, DataStart, r.Start, r.Size, r.CompressedSize, "an item");
}

Result<BlobRef> ShowPackage::maskBlob(size_t index) const {
  if (index >= Masks.size()) return fail("no such mask");
  const MaskRecord& r = Masks[index];
  return locate(*this, DataStart, r.Start, r.Size, r.CompressedSize, "a mask");
}

Result<BlobRef> ShowPackage::melodyBlob(size_t index) const {
  if (index >= Melodies.size()) return fail("no such melody");
  const MelodyRecord& r = Melodies[index];
  // Melody offsets count from the start of the music block, so the base differs from that of items
  // and masks.
  return locate(*this, musicAreaStart(), r.Start, r.Size, r.CompressedSize, "a melody");
}

// Needs no locate: the background fills its whole block, whose range was checked while the blocks
// were added up. Only the unpacked size remains to be checked.
Result<BlobRef> ShowPackage::backgroundBlob() const {
  if (Header.BackgroundSize <= 0) return fail("the show has no background picture");
  if (Header.BackgroundFullSize < 0 || Header.BackgroundFullSize > kMaxInflatedSize)
    return fail("BackgroundFullSize is out of range");
  BlobRef b;
  b.Compressed = true;  // the background is always stored as a zlib stream
  b.Position = backgroundStart();
  b.StoredSize = Header.BackgroundSize;
  b.FullSize = Header.BackgroundFullSize;
  return b;
}

Result<BlobRef> ShowPackage::previewBlob() const {
  if (Header.PreviewSize <= 0) return fail("the show has no preview picture");
  BlobRef b;
  b.Position = previewStart();
  // The two sizes are equal because the preview is stored plain.
  b.StoredSize = b.FullSize = Header.PreviewSize;
  return b;
}

// `random` gets the number of melodies and must return an index below it; any other answer leaves
// the list unchanged. The chosen melody moves to the front with its record, whose Start does not
// depend on its place in the list, so melodyBlob(0) still finds it.
void keepOneRandomMelody(ShowPackage& package, bool playOneRandom, const std::function<int(int)>& random) {
  if (!playOneRandom || package.Melodies.size() <= 1) return;
  const int r = random(static_cast<int>(package.Melodies.size()));
  if (r < 0 || static_cast<size_t>(r) >= package.Melodies.size()) return;
  package.Melodies[0] = package.Melodies[static_cast<size_t>(r)];
  package.Melodies.resize(1);
  package.Header.MelodyCount = 1;
}

// Keeps ASCII letters and digits and puts one dot in front: ".jpg" stays as it is, "../a.b"
// becomes ".ab", and a text without letters or digits gives an empty result.
std::string safeExtension(const std::string& raw) {
  std::string ext;
  // Taken as unsigned char because isalnum must not be given a negative value; the test against
  // 0x80 keeps the locale from adding further letters.
  for (unsigned char c : raw)
    if (c < 0x80 && std::isalnum(c)) ext += static_cast<char>(c);
  return ext.empty() ? ext : "." + ext;
}

}  // namespace show
