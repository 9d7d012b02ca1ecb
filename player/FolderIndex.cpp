/*
 * Turns the folder index and the cycle place into checksummed byte blocks and back, and names,
 * reads and writes the files that hold them. A block is a magic, a version, the fields in
 * little-endian order and a 64-bit hash of all that precedes it. Writer and Reader are mirror
 * images, so each write function and its read function must list the same fields in the same
 * order. On the way in, checkedBody vets the frame before a Reader takes the fields apart, and a
 * failure anywhere yields an error instead of a partly filled result.
 */
#include "player/FolderIndex.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace show {

namespace {

// The two magics differ so that one kind of file is refused when read as the other.
constexpr std::array<std::uint8_t, 8> kIndexMagic = {'P', 'V', 'X', 'F', 'I', 'D', 'X', 0};
constexpr std::array<std::uint8_t, 8> kPlaceMagic = {'P', 'V', 'X', 'P', 'L', 'A', 'C', 0};
// Names longer than any system allows, paths longer than any sane tree: refused.
constexpr std::uint32_t kMaxName = 4096;
constexpr std::uint32_t kMaxPath = 65536;

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. It makes both the checksums and
// the kept file names, so a change here makes existing files unreadable and also unfindable.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

// Shifts build the bytes, so the result doesn't depend on the machine's byte order:
// u32(0x01020304) gives 04 03 02 01.
class Writer {
 public:
  void raw(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
  }
  void i64(std::int64_t v) {
    const auto u = std::uint64_t(v);
    for (int i = 0; i < 8; ++i) out_.push_back(std::uint8_t(u >> (8 * i)));
  }
  // Length in bytes, then the bytes without a terminator: "ab" takes 4 + 2 = 6 bytes, an empty
  // string 4.
  void str(const std::string& s) {
    u32(std::uint32_t(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // The sum is taken before it is appended, so it covers magic, version and fields but not itself.
  // The buffer is moved out, so a Writer serves for one block.
  std::vector<std::uint8_t> finish() {
    const std::uint64_t sum = fnv1a(out_);
    i64(std::int64_t(sum));
    return std::move(out_);
  }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads little-endian fields; once a read runs past the end every later read fails too,
// so a caller checks ok() once per record.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  // Cannot wrap: at_ only advances after take() has found the bytes there.
  std::size_t left() const { return b_.size() - at_; }
  bool take(std::size_t n) {
    if (!ok_ || left() < n) return ok_ = false;
    return true;
  }
  std::uint8_t u8() { return take(1) ? b_[at_++] : 0; }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(b_[at_++]) << (8 * i);
    return v;
  }
  std::int64_t i64() {
    if (!take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(b_[at_++]) << (8 * i);
    return std::int64_t(v);
  }
  // The length is held against the limit and the bytes left before the string is allocated.
  std::string str(std::uint32_t maxLength) {
    const std::uint32_t n = u32();
    if (n > maxLength || !take(n)) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  bool magic(const std::array<std::uint8_t, 8>& m) {
    if (!take(m.size()) || std::memcmp(b_.data() + at_, m.data(), m.size()) != 0) return ok_ = false;
    at_ += m.size();
    return true;
  }
  // A count of records of at least `minBytes` each: refused when the bytes left cannot
  // hold them, before anything is reserved for them.
  std::uint32_t count(std::size_t minBytes) {
    const std::uint32_t n = u32();
    // Multiplied in 64 bits so a huge count cannot wrap past the test. With minBytes 33, a count
    // of 100 needs 3300 bytes left. A refused count comes back as 0, so the caller reserves
    // nothing and its loop doesn't run.
    if (ok_ && std::uint64_t(n) * minBytes > left()) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The body of a kept file, once its magic, version and checksum are right.
Result<std::span<const std::uint8_t>> checkedBody(std::span<const std::uint8_t> bytes,
                                                  const std::array<std::uint8_t, 8>& magic,
                                                  std::uint32_t version, const char* what) {
  // 8 + 4 + 8 = 20 bytes is the smallest frame; the subtractions below rely on it.
  if (bytes.size() < magic.size() + 4 + 8) return fail(std::string(what) + ": truncated");
  Reader head(bytes);
  if (!head.magic(magic)) return fail(std::string(what) + ": not one of ours");
  if (head.u32() != version) return fail(std::string(what) + ": another version");
  // Still includes magic and version, because the sum covers them; the return drops those 12
  // bytes. What is returned is a view into the caller's bytes, which must outlive it.
  const auto body = bytes.first(bytes.size() - 8);
  Reader tail(bytes.subspan(bytes.size() - 8));
  if (std::uint64_t(tail.i64()) != fnv1a(body)) return fail(std::string(what) + ": checksum mismatch");
  return body.subspan(magic.size() + 4);
}

// The explicit length 3 keeps the NUL in the set of refused characters; a plain literal would end
// before it. Both separators are refused on every platform.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Empty, or plain names joined by '/'.
bool plainRelative(const std::string& rel) {
  if (rel.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = rel.find('/', start);
    // An empty component fails plainName, so "/a", "a//b" and "a/" are all refused while "a/b"
    // passes.
    if (!plainName(rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start)))
      return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

// Roots come before folders and folders before photos, so the reader can check each reference
// against a count it already knows.
std::vector<std::uint8_t> writeFolderIndex(const FolderIndex& index) {
  Writer w;
  w.raw(kIndexMagic);
  w.u32(kFolderIndexVersion);
  w.u32(std::uint32_t(index.roots.size()));
  for (const std::string& r : index.roots) w.str(r);
  w.u32(std::uint32_t(index.folders.size()));
  for (const IndexedFolder& f : index.folders) {
    w.u32(f.root);
    w.str(f.rel);
    w.i64(f.time);
  }
  w.u32(std::uint32_t(index.photos.size()));
  for (const IndexedPhoto& p : index.photos) {
    w.u32(p.folder);
    w.str(p.name);
    w.i64(p.size);
    w.i64(p.modified);
    w.i64(p.taken);
    w.u8(p.flags);
  }
  return w.finish();
}

Result<FolderIndex> readFolderIndex(std::span<const std::uint8_t> bytes) {
  auto body = checkedBody(bytes, kIndexMagic, kFolderIndexVersion, "folder index");
  if (!body) return fail(body.error());
  Reader r(body.value());
  FolderIndex index;
  const std::uint32_t roots = r.count(4);
  index.roots.reserve(roots);
  for (std::uint32_t i = 0; i < roots && r.ok(); ++i) index.roots.push_back(r.str(kMaxPath));
  // The smallest folder record: root 4, the length of an empty rel 4, time 8.
  const std::uint32_t folders = r.count(4 + 4 + 8);
  index.folders.reserve(folders);
  for (std::uint32_t i = 0; i < folders && r.ok(); ++i) {
    IndexedFolder f;
    f.root = r.u32();
    f.rel = r.str(kMaxPath);
    f.time = r.i64();
    // After a short read the fields are only zeros, so the entry isn't judged here; the check
    // after the loops reports the truncation.
    if (r.ok() && (f.root >= roots || !plainRelative(f.rel))) return fail("folder index: bad folder entry");
    index.folders.push_back(std::move(f));
  }
  // The smallest photo record is 33 bytes; a field added to the record must be added to this sum
  // too.
  const std::uint32_t photos = r.count(4 + 4 + 8 + 8 + 8 + 1);
  index.photos.reserve(photos);
  for (std::uint32_t i = 0; i < photos && r.ok(); ++i) {
    IndexedPhoto p;
    p.folder = r.u32();
    p.name = r.str(kMaxName);
    p.size = r.i64();
    p.modified = r.i64();
    p.taken = r.i64();
    p.flags = r.u8();
    if (r.ok() && (p.folder >= folders || !plainName(p.name))) return fail("folder index: bad photo entry");
    index.photos.push_back(std::move(p));
  }
  if (!r.ok()) return fail("folder index: truncated");
  // Surplus bytes are refused even when the checksum covers them.
  if (r.left() != 0) return fail("folder index: bytes after its end");
  return index;
}

std::vector<std::uint8_t> writeCyclePlace(const CyclePlace& place) {
  Writer w;
  w.raw(kPlaceMagic);
  w.u32(kCyclePlaceVersion);
  w.str(place.lastPath);
  w.i64(place.lastTaken);
  w.u32(place.lastRoot);
  w.u8(place.recentPass ? 1 : 0);
  w.u32(std::uint32_t(place.shown.size()));
  for (const CyclePlace::Shown& s : place.shown) {
    w.str(s.path);
    w.u8(s.times);
  }
  return w.finish();
}

Result<CyclePlace> readCyclePlace(std::span<const std::uint8_t> bytes) {
  auto body = checkedBody(bytes, kPlaceMagic, kCyclePlaceVersion, "cycle place");
  if (!body) return fail(body.error());
  Reader r(body.value());
  CyclePlace place;
  place.lastPath = r.str(kMaxPath);
  place.lastTaken = r.i64();
  place.lastRoot = r.u32();
  const std::uint8_t pass = r.u8();
  // A read past the end gives 0 and passes here; the ok() test at the end catches it.
  if (pass > 1) return fail("cycle place: bad pass");
  place.recentPass = pass == 1;
  // An empty path's length 4, plus the times byte.
  const std::uint32_t shown = r.count(4 + 1);
  place.shown.reserve(shown);
  for (std::uint32_t i = 0; i < shown && r.ok(); ++i) {
    CyclePlace::Shown s;
    s.path = r.str(kMaxPath);
    s.times = r.u8();
    place.shown.push_back(std::move(s));
  }
  if (!r.ok()) return fail("cycle place: truncated");
  if (r.left() != 0) return fail("cycle place: bytes after its end");
  return place;
}

// "My show" becomes "My_show-" and 16 hex digits. The title is handled byte by byte, so a two-byte
// UTF-8 letter turns into two underscores.
std::string keptFileName(const std::string& title, const std::string& key) {
  std::string name;
  for (char c : title) {
    if (name.size() >= 40) break;
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += keep ? c : '_';
  }
  if (name.empty()) name = "show";
  std::string all = title;
  // The NUL keeps title and key apart: "ab" with "c" would otherwise hash like "a" with "bc".
  all += '\0';
  all += key;
  const std::uint64_t h = fnv1a({reinterpret_cast<const std::uint8_t*>(all.data()), all.size()});
  static const char* hex = "0123456789abcdef";
  name += '-';
  // Highest four bits first, leading zeros kept, so the hash part has a fixed length.
  for (int i = 15; i >= 0; --i) name += hex[(h >> (4 * i)) & 15];
  return name;
}

Result<std::vector<std::uint8_t>> readKeptFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail(file.string() + ": " + ec.message());
  if (size > maxBytes) return fail(file.string() + ": too large");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file.string() + ": cannot be read");
  // Sized from the length checked above, so a file that grows meanwhile cannot push the read past
  // maxBytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  // The file may have shrunk since its size was read: keep what was there.
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

Status writeKeptFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  // Only the copy that holds the show's lock writes, so one temporary name will do.
  std::filesystem::path temp = file;
  // Appends to the file name, not as a new component: "x.index" becomes "x.index.tmp" in the same
  // folder, so the rename stays within one file system.
  temp += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Pushes buffered bytes out now, so that a full disk shows in the stream's state before the
    // test. A failed open also ends up in that test.
    out.flush();
    if (!out) {
      // Closed first, since Windows does not remove a file that is still open here; the block's
      // end closes it before the rename for the same reason.
      out.close();
      std::filesystem::remove(temp, ec);
      return fail(temp.string() + ": cannot be written");
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // A separate code, so the removal doesn't overwrite the rename's error, which the message
    // reports.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return fail(file.string() + ": " + ec.message());
  }
  return success();
}

}  // namespace show
