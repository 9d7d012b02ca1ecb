/*
 * Finds the EXIF block inside a picture file's bytes and reads the orientation and the day taken
 * from such a block. exifBlockOf walks the JPEG, PNG or WebP structure; the two readers parse a
 * block through Tiff. Blocks are views into the caller's bytes, which must outlive them.
 */
#include "base/Exif.h"

#include <cstring>

namespace show {

namespace {

// A TIFF-structured block, every read checked against its end.
class Tiff {
 public:
  // ok_ stays false for a short or wrong header, and callers test it before reading. little_ must
  // be set before u16(2), which depends on it.
  explicit Tiff(std::span<const std::uint8_t> exif) {
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    b_ = exif;
    if (b_.size() < 8) return;
    little_ = b_[0] == 'I' && b_[1] == 'I';
    ok_ = (little_ || (b_[0] == 'M' && b_[1] == 'M')) && u16(2) == 42;
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::size_t size() const { return b_.size(); }
  // Unchecked, like u32: callers first prove the bytes exist, through the 8-byte minimum or
  // entry()'s fit check.
  [[nodiscard]] std::uint32_t u16(std::size_t at) const {
    return little_ ? b_[at] | b_[at + 1] << 8 : b_[at] << 8 | b_[at + 1];
  }
  [[nodiscard]] std::uint32_t u32(std::size_t at) const {
    return little_ ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  }
  [[nodiscard]] const std::uint8_t* at(std::size_t offset) const { return b_.data() + offset; }

  // The 12-byte entry of `tag` in the IFD at `ifd`; 0 when there is none.
  [[nodiscard]] std::size_t entry(std::size_t ifd, std::uint32_t tag) const {
    if (ifd > b_.size() - 2) return 0;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t e = ifd + 2 + i * 12;
      // The entry count comes from the data, so each entry must fit whole. A match is never at 0,
      // as ifd + 2 is the lowest.
      if (e + 12 > b_.size()) return 0;
      if (u16(e) == tag) return e;
    }
    return 0;
  }

 private:
  std::span<const std::uint8_t> b_;
  bool little_ = false;
  bool ok_ = false;
};

// "YYYY:MM:DD HH:MM:SS" (an ASCII entry of 20 bytes) as "YYYY-MM-DD"; empty otherwise.
std::string dateOf(const Tiff& t, std::size_t e) {
  // Type 2 is ASCII. Eleven bytes or more can't fit the entry's 4-byte value field, so it holds an
  // offset instead.
  if (e == 0 || t.u16(e + 2) != 2 || t.u32(e + 4) < 11) return {};
  const std::size_t offset = t.u32(e + 8);
  if (offset > t.size() || t.size() - offset < 10) return {};
  const char* d = reinterpret_cast<const char*>(t.at(offset));
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return {};
  if (d[4] != ':' || d[7] != ':') return {};
  const int year = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
  const int month = (d[5] - '0') * 10 + (d[6] - '0'), day = (d[8] - '0') * 10 + (d[9] - '0');
  // Stops "0000:00:00", which passes the digit and colon tests.
  if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  return std::string(d, 4) + "-" + std::string(d + 5, 2) + "-" + std::string(d + 8, 2);
}

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> exif) {
  const Tiff t(exif);
  if (!t.ok()) return 1;
  const std::size_t e = t.entry(t.u32(4), 0x0112);
  if (e == 0) return 1;
  if (t.u16(e + 2) != 3 || t.u32(e + 4) != 1) return 1;  // one SHORT, held in the entry
  // A SHORT fills the first two bytes of the value field in either byte order; u32 would turn a
  // big-endian 6 into 393216.
  const std::uint32_t value = t.u16(e + 8);
  return value >= 1 && value <= 8 ? int(value) : 1;
}

std::string exifDateTaken(std::span<const std::uint8_t> exif) {
  const Tiff t(exif);
  if (!t.ok()) return {};
  const std::size_t ifd0 = t.u32(4);
  // DateTimeOriginal lives in the Exif IFD that IFD0's 0x8769 entry points at.
  if (const std::size_t pointer = t.entry(ifd0, 0x8769); pointer != 0)
    if (std::string date = dateOf(t, t.entry(t.u32(pointer + 8), 0x9003)); !date.empty()) return date;
  // Also reached when DateTimeOriginal is present but dateOf rejects it.
  return dateOf(t, t.entry(ifd0, 0x0132));
}

std::span<const std::uint8_t> exifBlockOf(std::span<const std::uint8_t> f) {
  const std::size_t n = f.size();
  if (n >= 4 && (std::memcmp(f.data(), "II*\0", 4) == 0 || std::memcmp(f.data(), "MM\0*", 4) == 0)) return f;
  if (n >= 4 && f[0] == 0xFF && f[1] == 0xD8) {
    // JPEG markers up to the first scan; APP1 holds "Exif\0\0" and the block.
    for (std::size_t at = 2; at + 4 <= n && f[at] == 0xFF;) {
      const std::uint8_t marker = f[at + 1];
      if (marker == 0xDA || marker == 0xD9) break;
      const std::size_t length = std::size_t(f[at + 2]) << 8 | f[at + 3];
      // length counts its own two bytes but not the marker. The returned span keeps "Exif\0\0",
      // which Tiff skips.
      if (length < 2 || at + 2 + length > n) break;
      if (marker == 0xE1 && length >= 8 && std::memcmp(f.data() + at + 4, "Exif\0\0", 6) == 0)
        return f.subspan(at + 4, length - 2);
      at += 2 + length;
    }
    return {};
  }
  if (n >= 8 && std::memcmp(f.data(), "\x89PNG", 4) == 0) {
    for (std::size_t at = 8; at + 12 <= n;) {
      const std::size_t length = be32(f.data() + at);
      // Besides its data a chunk has 4 bytes each of length, type and CRC. The loop condition
      // keeps this subtraction from wrapping.
      if (length > n - at - 12) break;
      if (std::memcmp(f.data() + at + 4, "eXIf", 4) == 0) return f.subspan(at + 8, length);
      if (std::memcmp(f.data() + at + 4, "IDAT", 4) == 0) break;
      at += 12 + length;
    }
    return {};
  }
  if (n >= 12 && std::memcmp(f.data(), "RIFF", 4) == 0 && std::memcmp(f.data() + 8, "WEBP", 4) == 0) {
    for (std::size_t at = 12; at + 8 <= n;) {
      const std::size_t length = f[at + 4] | f[at + 5] << 8 | f[at + 6] << 16 | std::size_t(f[at + 7]) << 24;
      if (length > n - at - 8) break;
      if (std::memcmp(f.data() + at, "EXIF", 4) == 0) return f.subspan(at + 8, length);
      // Chunks are padded to even length: 5 data bytes advance at by 14.
      at += 8 + length + (length & 1);
    }
  }
  return {};
}

}  // namespace show
