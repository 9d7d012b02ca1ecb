/*
 * Lays a show package out front to back through a Sink, which either collects it in memory or
 * writes it behind a player program in a file. Areas with records start as zero bytes, because a
 * blob's offset and stored size are known only once it has been placed; each record is then
 * patched over its placeholder. The header comes near the end for the same reason, when the block
 * sizes have been measured from the sink's growing size. Writing a whole show adds a temporary
 * file, a last patch of the file length and a rename, in that order.
 */
#include "package/PackageWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <system_error>

#include "base/Bytes.h"
#include "package/Records.h"
#include "platform/Files.h"

namespace show {

namespace {

// Offsets and sizes in the package are signed 32-bit fields, so nothing above 2147483647 can be
// described.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// A stored blob and the three record fields that describe it.
struct Stored {
  // What goes into the file: a zlib stream or the data itself, depending on compressedSize.
  std::string bytes;
  // Length of the data before compression, also when it is stored compressed.
  int32_t size = 0;
  // Stays 0 for a plain blob; the reader takes a value above 0 as the sign of a zlib stream.
  int32_t compressedSize = 0;
};

// Takes `data` by value: a part read from its file is moved in, not copied, when stored plain.
Result<Stored> store(std::string data, bool compress, int level) {
  // Checked before the casts below, which would otherwise wrap to a wrong or negative size.
  if (static_cast<int64_t>(data.size()) > kInt32Max) return fail("a file is too large for a show");
  Stored s;
  s.size = static_cast<int32_t>(data.size());
  // Empty data is stored plain even when compression is asked for, so it takes no bytes and both
  // sizes are 0.
  if (compress && !data.empty()) {
    auto z = Compress(data, level);
    if (!z) return Failure{z.error()};
    s.bytes = std::move(z.value());
    s.compressedSize = static_cast<int32_t>(s.bytes.size());
  } else {
    s.bytes = std::move(data);
  }
  return s;
}

class StringSink final : public PackageWriter::Sink {
 public:
  Status put(const char* data, size_t size) override {
    bytes.append(data, size);
    return success();
  }
  Status patch(int64_t at, const char* data, size_t size) override {
    // Replaces a range with one of equal length, so size() and the offsets already handed out stay
    // valid.
    bytes.replace(static_cast<size_t>(at), size, data, size);
    return success();
  }
  [[nodiscard]] int64_t size() const override { return static_cast<int64_t>(bytes.size()); }
  // Public so that build can move the finished package out without copying it.
  std::string bytes;
};

// Falls back to a general text when errno is 0, since a short write need not set it.
std::string Reason() {
  return errno ? std::strerror(errno) : "write error";
}

// The package part of an open show file; `base` is where the package starts in it.
class FileSink final : public PackageWriter::Sink {
 public:
  // The stream must stand at `base` when the first put comes, because put writes at the current
  // position without seeking.
  FileSink(std::FILE* f, int64_t base, std::string name) : f_(f), base_(base), name_(std::move(name)) {}
  Status put(const char* data, size_t size) override {
    if (size && std::fwrite(data, 1, size, f_) != size)
      return fail("cannot write " + name_ + ": " + Reason());
    size_ += static_cast<int64_t>(size);
    return success();
  }
  // Goes back to the end after overwriting, or the next put would land in the middle of the
  // package. size_ stays as it is because no bytes are added.
  Status patch(int64_t at, const char* data, size_t size) override {
    // Shows stay below 2 GiB, so a long offset reaches every byte on every system.
    if (std::fseek(f_, static_cast<long>(base_ + at), SEEK_SET) != 0 ||
        std::fwrite(data, 1, size, f_) != size || std::fseek(f_, 0, SEEK_END) != 0)
      return fail("cannot write " + name_ + ": " + Reason());
    return success();
  }
  [[nodiscard]] int64_t size() const override { return size_; }

 private:
  // Borrowed: the sink does not close it, PackageWriter::write does.
  std::FILE* f_;
  int64_t base_;
  // Counts the bytes put, without the player in front, so it doubles as the offset of the next
  // byte from the package's start.
  int64_t size_ = 0;
  std::string name_;
};

}  // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path.string() + ": " + std::strerror(errno));
  // The extra parentheses around the first argument keep this a variable; without them it would
  // declare a function.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read " + path.string());
  return data;
}

Result<std::string> Compress(const std::string& data, int level) {
  // compressBound gives the worst case for this input, so one call is enough. compress2 then sets
  // `bound` to the real length, to which the buffer is cut.
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::string out(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), level) != Z_OK)
    return fail("zlib could not compress");
  out.resize(bound);
  return out;
}

Result<std::string> PackageWriter::build() const {
  StringSink sink;
  if (Status s = writeTo(sink); !s) return Failure{s.error()};
  // A member of a local is not moved on return by itself; without std::move the whole package
  // would be copied.
  return std::move(sink.bytes);
}

Status PackageWriter::writeTo(Sink& sink, int64_t leadBytes) const {
  // Works on a copy because the method is const: counts and sizes are filled in here, while
  // settings and colours pass through from Header.
  PackageHeader h = Header;
  // The background is not counted, as it is not placed through placeBlob and reports no progress.
  const size_t partCount = Items.size() + Masks.size() + Melodies.size();
  size_t partsDone = 0;
  auto put = [&](const std::string& bytes) -> Status {
    // Room for the trailer is reserved on each put, so a show that is too large fails before the
    // excess is written. With a limit of 1000, a trailer of 200, 100 lead bytes and 600 bytes put,
    // 100 more still fit and 101 do not.
    if (leadBytes + sink.size() + static_cast<int64_t>(bytes.size()) + kTrailerSize > sizeLimit)
      return fail("the show is larger than 2 GiB");
    return sink.put(bytes.data(), bytes.size());
  };
  auto patch = [&](int64_t at, const auto& bytes) {
    return sink.patch(at, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  // Each area: its records first (placeholders until the blobs are placed), then the blobs.
  auto beginArea = [&](size_t count, size_t recordSize) -> Result<int64_t> {
    // Record i of the area will later be patched at this offset plus i times the record size.
    const int64_t start = sink.size();
    if (Status s = put(std::string(count * recordSize, '\0')); !s) return Failure{s.error()};
    return start;
  };
  // One part's bytes: loaded, stored and written, then dropped.
  auto placeBlob = [&](const std::string& data, const std::filesystem::path& source,
                       bool compress) -> Result<Stored> {
    std::string loaded;
    // A named source wins over Data when both are set.
    if (!source.empty()) {
      auto read = loadSource ? loadSource(source) : readWholeFile(source);
      if (!read) return Failure{read.error()};
      loaded = std::move(read.value());
    }
    // Data is copied into store because the writer must stay unchanged; loaded bytes are given
    // away, so a plain part is not held twice.
    auto stored = source.empty() ? store(data, compress, CompressionLevel)
                                 : store(std::move(loaded), compress, CompressionLevel);
    if (!stored) return stored;
    if (Status s = put(stored->bytes); !s) return Failure{s.error()};
    // The caller needs only the two sizes from here on.
    stored->bytes.clear();
    ++partsDone;
    if (onPartWritten) onPartWritten(partsDone, partCount, sink.size());
    return stored;
  };

  // The order of this list is the order of blocks 1 to 3 in the file.
  for (const std::string* block : {&Lead, &Preview, &Banner})
    if (Status s = put(*block); !s) return s;

  auto itemStart = beginArea(Items.size(), kSlideRecordSize);
  if (!itemStart) return Failure{itemStart.error()};
  for (size_t i = 0; i < Items.size(); ++i) {
    SlideRecord r = Items[i].Record;
    // Must be taken before placeBlob, which moves the sink's end past the blob.
    r.Start = static_cast<int32_t>(sink.size());  // from DataStart
    auto stored = placeBlob(Items[i].Data, Items[i].source, Items[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    if (Status s = patch(itemStart.value() + static_cast<int64_t>(i) * kSlideRecordSize, encodeSlide(r)); !s)
      return s;
  }
  h.ItemCount = static_cast<int32_t>(Items.size());
  // Covers the records and their blobs together, since the reader adds up these sizes to find the
  // next block.
  h.ItemAreaSize = static_cast<int32_t>(sink.size() - itemStart.value());

  auto maskStart = beginArea(Masks.size(), kMaskRecordSize);
  if (!maskStart) return Failure{maskStart.error()};
  for (size_t i = 0; i < Masks.size(); ++i) {
    MaskRecord r;
    r.Start = static_cast<int32_t>(sink.size());  // from DataStart
    r.Format = Masks[i].Format;
    auto stored = placeBlob(Masks[i].Data, Masks[i].source, Masks[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    if (Status s = patch(maskStart.value() + static_cast<int64_t>(i) * kMaskRecordSize, encodeMask(r)); !s)
      return s;
  }
  h.MaskCount = static_cast<int32_t>(Masks.size());
  h.MaskAreaSize = static_cast<int32_t>(sink.size() - maskStart.value());

  // Clears whatever Header held, so a show without a background does not announce one; the reader
  // takes size 0 as none.
  h.BackgroundSize = 0;
  h.BackgroundFullSize = 0;
  h.BackgroundExt.clear();
  if (!Background.empty()) {
    auto z = Compress(Background, CompressionLevel);  // always compressed, whatever it is
    if (!z) return Failure{z.error()};
    if (Status s = put(z.value()); !s) return s;
    // The compressed length, which is also the length of block 6; the unpacked length goes into
    // BackgroundFullSize.
    h.BackgroundSize = static_cast<int32_t>(z->size());
    h.BackgroundFullSize = static_cast<int32_t>(Background.size());
    h.BackgroundExt = BackgroundExt;
  }

  auto musicStart = beginArea(Melodies.size(), kMelodyRecordSize);
  if (!musicStart) return Failure{musicStart.error()};
  for (size_t i = 0; i < Melodies.size(); ++i) {
    MelodyRecord r;
    // Unlike items and masks: in a music block starting at 9000, a blob placed at 9400 gets Start
    // 400, where an item would get 9400.
    r.Start = static_cast<int32_t>(sink.size() - musicStart.value());  // from the block's own start
    r.Ext = Melodies[i].Ext;
    auto stored = placeBlob(Melodies[i].Data, Melodies[i].source, Melodies[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    if (Status s = patch(musicStart.value() + static_cast<int64_t>(i) * kMelodyRecordSize, encodeMelody(r));
        !s)
      return s;
  }
  h.MelodyCount = static_cast<int32_t>(Melodies.size());
  h.MusicAreaSize = static_cast<int32_t>(sink.size() - musicStart.value());

  h.LeadSize = static_cast<int32_t>(Lead.size());
  h.PreviewSize = static_cast<int32_t>(Preview.size());
  h.BannerSize = static_cast<int32_t>(Banner.size());

  std::string tail;
  for (const std::string& text : Texts) {
    // The length prefix is two bytes, low byte first: 300 is written as 44, 1. An empty text still
    // writes two zero bytes, because the reader expects a fixed number of texts.
    if (text.size() > 0xFFFF) return fail("a text is longer than 65535 bytes");
    tail += static_cast<char>(text.size() & 0xFF);
    tail += static_cast<char>(text.size() >> 8);
    tail += text;
  }
  // The reader stops after the last text, so these bytes are skipped by it but still count in
  // DataSize.
  tail += GapBeforeHeader;
  if (Status s = put(tail); !s) return s;

  const int64_t total = sink.size() + kTrailerSize;
  // sizeLimit can be set higher than the fields can hold; a package whose sizes wrapped in the
  // casts above fails here, before its trailer is written.
  if (total > kInt32Max) return fail("the show is larger than 2 GiB");
  // Counts from the first byte of block 1 to the last byte of the mark; the reader subtracts it
  // from the file length to find the start.
  h.DataSize = static_cast<int32_t>(total);
  const auto header = encodeHeader(h);
  std::string trailer(reinterpret_cast<const char*>(header.data()), header.size());
  trailer.append(kPackageMark, kPackageMarkSize);
  // Goes straight to the sink, because put would add kTrailerSize to the trailer itself and count
  // it twice.
  return sink.put(trailer.data(), trailer.size());
}

Status PackageWriter::write(const std::filesystem::path& out, const std::filesystem::path& player) const {
  namespace fs = std::filesystem;
  auto playerBytes = readWholeFile(player);
  if (!playerBytes) return fail("cannot read the player " + player.string());

  // A name of our own beside the output: the rename at the end stays on one file system.
  std::FILE* f = nullptr;
  fs::path temp;
  std::random_device random;
  for (int attempt = 0; attempt < 20 && !f; ++attempt) {
    temp = out;
    temp += ".part-" + std::to_string(random() % 1000000u);
    // Tries up to 20 random names and stops at the first one that opens.
    f = openNewFile(temp);
  }
  if (!f) return fail("cannot create a file beside " + out.string() + ": " + Reason());
  const std::string name = out.string();
  // Only for use while `f` is open, since it closes the stream before removing the file.
  auto abandon = [&](const std::string& why) -> Status {
    std::fclose(f);
    std::error_code ec;
    fs::remove(temp, ec);
    return fail(why);
  };

  FileSink sink(f, static_cast<int64_t>(playerBytes->size()), name);
  if (std::fwrite(playerBytes->data(), 1, playerBytes->size(), f) != playerBytes->size())
    return abandon("cannot write " + name + ": " + Reason());
  const int64_t playerSize = static_cast<int64_t>(playerBytes->size());
  // The player is released before the parts are loaded; its size was saved above because it is
  // still needed.
  playerBytes->clear();
  playerBytes->shrink_to_fit();
  if (Status s = writeTo(sink, playerSize); !s) return abandon(s.error());

  // FileLength is informational only: the reader always uses the real length.
  const int64_t fileLength = playerSize + sink.size();
  if (fileLength > std::min(kInt32Max, sizeLimit)) return abandon("the show is larger than 2 GiB");
  unsigned char length[4];
  bytes::putI32(length, static_cast<int32_t>(fileLength));
  // FileLength is the header's second field, 4 bytes in, and the header starts kTrailerSize before
  // the end. writeTo leaves it as Header has it, so it is set once the whole length is known.
  if (Status s = sink.patch(sink.size() - kTrailerSize + 4, reinterpret_cast<const char*>(length), 4); !s)
    return abandon(s.error());
  // Buffered bytes meet a full disk only when flushed: close's answer counts too.
  errno = 0;
  if (std::fflush(f) != 0) return abandon("cannot write " + name + ": " + Reason());
  // fclose gives up the stream even when it fails, so abandon, which would close it again, cannot
  // be used from here on.
  if (std::fclose(f) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    return fail("cannot write " + name + ": " + Reason());
  }
  std::error_code ec;
  fs::permissions(temp, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  // Failing to set the execute bits does not stop the show: `ec` is overwritten here and only the
  // rename decides.
  fs::rename(temp, out, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return fail("cannot replace " + name + ": " + ec.message());
  }
  return success();
}

}  // namespace show
