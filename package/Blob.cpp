/*
 * Streams one blob out of a larger file, either copied as it stands or inflated with zlib, and
 * hands it to a sink in chunks. readBlob checks the declared position and sizes before it picks
 * copyPlain or inflate. extractBlob puts a CheckedSink between that stream and a new file, so the
 * first bytes are judged before they are written. The first failure stops the stream and comes
 * back as the Status, and extractBlob then removes the partial file.
 */
#include "package/Blob.h"

#include "base/ByteSource.h"
#include "platform/Files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace show {

namespace {

constexpr size_t kInflateInChunk = 64 * 1024;
constexpr size_t kInflateOutChunk = 256 * 1024;

// Compares size with what is left after position, because position + size could overflow. In a
// file of 100 bytes, position 90 allows a size of 10 and refuses 11; position 100 with size 0
// passes.
Status checkRange(int64_t fileLength, int64_t position, int64_t size, const char* what) {
  if (position < 0 || size < 0) return fail(std::string(what) + ": negative position or size");
  if (position > fileLength || size > fileLength - position)
    return fail(std::string(what) + " runs past the end of the file");
  return success();
}

Status copyPlain(ByteSource& in, int64_t position, int64_t count, const BlobSink& sink) {
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, kCopyChunkSize)));
  while (count > 0) {
    const auto n = static_cast<size_t>(std::min<int64_t>(count, kCopyChunkSize));
    if (!in.read(position, buffer.data(), n)) return fail("read error in a stored blob");
    if (auto s = sink(buffer.data(), n); !s) return s;
    position += static_cast<int64_t>(n);
    count -= static_cast<int64_t>(n);
  }
  return success();
}

// Succeeds with fewer than fullSize bytes when the stream ends or is cut short early, so a caller
// that needs the exact length must count what its sink receives.
Status inflate(ByteSource& in, int64_t position, int64_t storedSize, int64_t fullSize, const BlobSink& sink) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fail("zlib could not start");
  // Frees zlib's state on every way out from here on, including a failing sink.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);

  std::vector<unsigned char> input(static_cast<size_t>(std::min<int64_t>(storedSize, kInflateInChunk)));
  std::vector<unsigned char> output(static_cast<size_t>(std::min<int64_t>(fullSize, kInflateOutChunk)));
  int64_t unread = storedSize;
  int64_t produced = 0;
  while (produced < fullSize) {
    // Refilled only once zlib has used up the chunk: next_in points into this buffer, and reading
    // over it sooner would lose input.
    if (z.avail_in == 0) {
      if (unread == 0) break;  // the stored stream is cut short: keep what it gave
      const auto n = static_cast<size_t>(std::min<int64_t>(unread, input.size()));
      if (!in.read(position, input.data(), n)) return fail("read error in a compressed blob");
      position += static_cast<int64_t>(n);
      unread -= static_cast<int64_t>(n);
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(n);
    }
    // Room is capped by what is still due, so the sink never gets more than fullSize bytes. For
    // 300 KiB the rounds offer at most 256 KiB and then 44 KiB, if the first one fills up.
    const auto room = static_cast<size_t>(std::min<int64_t>(fullSize - produced, output.size()));
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(room);
    // This function's own name hides zlib's inflate in ordinary lookup; the call still reaches it
    // because z_stream is a type of the global namespace, which argument-dependent lookup
    // searches.
    const int ret = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    // Z_BUF_ERROR only says that this call could not go on, which is normal when the input has run
    // out; the next round refills it.
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
      return fail(std::string("corrupt compressed blob: ") + (z.msg ? z.msg : "zlib error"));
    // Delivered before the end of the stream is acted on, since the call that reports Z_STREAM_END
    // can also write the last bytes.
    if (got > 0) {
      if (auto s = sink(reinterpret_cast<const char*>(output.data()), got); !s) return s;
      produced += static_cast<int64_t>(got);
    }
    if (ret == Z_STREAM_END) break;
    // No progress with input still at hand cannot happen with room to write; guard anyway.
    if (ret == Z_BUF_ERROR && got == 0 && z.avail_in != 0)
      return fail("corrupt compressed blob: inflate made no progress");
  }
  return success();
}

// The bytes a kind's first check looks at.
constexpr size_t kPictureHead = 16;
constexpr size_t kZeroLead = 4096;

bool startsWith(const char* p, size_t n, std::string_view magic, size_t at = 0) {
  return n >= at + magic.size() && std::string_view(p + at, magic.size()) == magic;
}

// Holds back the first bytes of a blob until its kind's check has seen them, then passes
// everything on; counts what passes against the kind's cap.
class CheckedSink {
 public:
  // Keeps a reference to out, so the sink passed in must outlive this object.
  CheckedSink(BlobKind kind, const BlobSink& out) : kind_(kind), out_(out), cap_(MaxBlobBytes(kind)) {
    head_.reserve(need());
  }

  // Passed and held bytes together never exceed the cap, so the subtraction cannot go negative
  // before the cast. For a picture arriving as 10 and then 100 bytes, the first 10 are held, 6
  // more complete the head, the 16 are checked and passed on, and the other 94 follow.
  Status operator()(const char* data, size_t size) {
    if (size > uint64_t(cap_ - passed_ - int64_t(head_.size())))
      return fail("blob grows past the limit of its kind");
    if (checked_) return pass(data, size);
    const size_t take = std::min(size, need() - head_.size());
    head_.append(data, take);
    if (head_.size() < need()) return success();
    if (Status s = check(); !s) return s;
    if (Status s = pass(head_.data(), head_.size()); !s) return s;
    head_.clear();
    return pass(data + take, size - take);
  }

  // The blob has ended: a short one is checked on what it has.
  Status finish() {
    if (checked_ || head_.empty()) return success();
    if (Status s = check(); !s) return s;
    return pass(head_.data(), head_.size());
  }

 private:
  // Zero for Any makes the first call run the check at once and hold nothing back.
  [[nodiscard]] size_t need() const {
    return kind_ == BlobKind::picture ? kPictureHead : kind_ == BlobKind::Any ? 0 : kZeroLead;
  }
  Status check() {
    checked_ = true;
    if (kind_ == BlobKind::picture && !looksLikePicture(head_.data(), head_.size()))
      return fail("the stored picture does not start as a picture does");
    if ((kind_ == BlobKind::Sound || kind_ == BlobKind::Clip) &&
        std::all_of(head_.begin(), head_.end(), [](char c) { return c == 0; }))
      return fail("the stored sound or clip starts with nothing but zero bytes");
    return success();
  }
  Status pass(const char* data, size_t size) {
    if (size == 0) return success();
    passed_ += int64_t(size);
    return out_(data, size);
  }

  BlobKind kind_;
  const BlobSink& out_;
  int64_t cap_;
  // Leaves out the bytes still waiting in head_, which the cap test adds separately.
  int64_t passed_ = 0;
  bool checked_ = false;
  std::string head_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int64_t MaxBlobBytes(BlobKind kind) {
  return kind == BlobKind::Sound ? kMaxSoundBytes : kMaxInflatedSize;
}

bool looksLikePicture(const char* p, size_t n) {
  using namespace std::string_view_literals;
  // The sv literals keep embedded zero bytes, which a plain C string would end at. RIFF alone is
  // not enough, as WAV files start with it too. The longest test reaches 12 bytes, within the 16
  // that CheckedSink collects.
  return startsWith(p, n, "\xFF\xD8\xFF"sv) ||       // JPEG
         startsWith(p, n, "\x89PNG\r\n\x1A\n"sv) ||  // PNG
         startsWith(p, n, "GIF87a"sv) || startsWith(p, n, "GIF89a"sv) ||
         startsWith(p, n, "BM"sv) ||                                              // BMP, DIB
         startsWith(p, n, "\0\0\x01\0"sv) || startsWith(p, n, "\0\0\x02\0"sv) ||  // ICO, CUR
         startsWith(p, n, "II*\0"sv) || startsWith(p, n, "MM\0*"sv) ||            // TIFF
         startsWith(p, n, "II+\0"sv) || startsWith(p, n, "MM\0+"sv) ||            // BigTIFF
         (startsWith(p, n, "RIFF"sv) && startsWith(p, n, "WEBP"sv, 8)) ||         // WebP
         startsWith(p, n, "ftyp"sv, 4) ||                                         // HEIF, AVIF
         startsWith(p, n, "\xFF\x0A"sv) ||                                        // JPEG XL codestream
         startsWith(p, n, "\0\0\0\x0CJXL \r\n\x87\n"sv);                          // JPEG XL container
}

Status readBlob(const std::filesystem::path& source, bool compressed, int64_t position, int64_t storedSize,
                int64_t fullSize, const BlobSink& sink) {
  FileByteSource in(source);
  if (!in.isOpen()) return fail("cannot open " + source.string());
  return readBlob(in, compressed, position, storedSize, fullSize, sink);
}

// For a plain blob storedSize is ignored and fullSize is the length in the file. The range is
// checked before the empty case returns, so an empty blob with a position outside the file still
// fails.
Status readBlob(ByteSource& in, bool compressed, int64_t position, int64_t storedSize, int64_t fullSize,
                const BlobSink& sink) {
  const int64_t fileLength = in.size();
  if (fileLength < 0) return fail("cannot tell the length of the show");

  if (fullSize < 0) return fail("negative blob size");
  if (compressed) {
    if (fullSize > kMaxInflatedSize) return fail("declared inflated size is above the limit");
    if (auto s = checkRange(fileLength, position, storedSize, "compressed blob"); !s) return s;
  } else {
    if (auto s = checkRange(fileLength, position, fullSize, "stored blob"); !s) return s;
  }
  // An empty blob is an empty file (never "the rest of the file").
  if (fullSize == 0) return success();
  return compressed ? inflate(in, position, storedSize, fullSize, sink)
                    : copyPlain(in, position, fullSize, sink);
}

Status extractBlob(const std::filesystem::path& source, const std::filesystem::path& dest, bool compressed,
                   int64_t position, int64_t storedSize, int64_t fullSize, BlobKind kind) {
  std::error_code ec;
  // Comes before the size check, so an older file at dest is gone even when the blob is then
  // refused.
  std::filesystem::remove(dest, ec);  // a link is removed itself, never its target
  // "x": created exclusively (O_CREAT | O_EXCL), so nothing that appears in between is
  // opened through.
  if (fullSize > MaxBlobBytes(kind)) return fail("declared size is above the limit for its kind");
  std::unique_ptr<std::FILE, FileCloser> out(openNewFile(dest));
  if (!out) return fail("cannot create " + dest.string());
  const BlobSink write = [&](const char* data, size_t size) -> Status {
    if (std::fwrite(data, 1, size, out.get()) != size) return fail("cannot write " + dest.string());
    return success();
  };
  // The lambda below captures this object by reference, so finish sees the same held bytes and
  // counts that the stream left.
  CheckedSink checked(kind, write);
  Status status = readBlob(source, compressed, position, storedSize, fullSize,
                           [&](const char* data, size_t size) { return checked(data, size); });
  // Skipped after a failure, so held bytes of a broken blob are not written.
  if (status) status = checked.finish();
  // Closed by hand because buffered data may fail to reach the disk only now, and the deleter
  // would drop that result. An earlier error is kept over this one.
  if (std::fclose(out.release()) != 0 && status) status = fail("cannot write " + dest.string());
  if (!status) std::filesystem::remove(dest, ec);
  return status;
}

}  // namespace show
