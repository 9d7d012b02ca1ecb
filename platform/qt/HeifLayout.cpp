#include "platform/qt/HeifLayout.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/PictureBudget.h"

namespace show {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// Big-endian fields read in order; once a read runs past the end every later one gives 0
// and ok() stays false.
class FieldReader {
 public:
  explicit FieldReader(Bytes bytes) : bytes_(bytes) {}
  // An unsigned field of 0 to 8 bytes (0 bytes reads as 0, as the format allows).
  std::uint64_t read(std::size_t size) {
    if (size > 8 || size > bytes_.size() - at_) {
      ok_ = false;
      at_ = bytes_.size();
      return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = v << 8 | bytes_[at_ + i];
    at_ += size;
    return v;
  }
  std::uint32_t u8() { return std::uint32_t(read(1)); }
  std::uint32_t u16() { return std::uint32_t(read(2)); }
  std::uint32_t u32() { return std::uint32_t(read(4)); }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] Bytes rest() const { return bytes_.subspan(at_); }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

struct Box {
  std::uint32_t type = 0;
  Bytes body;  // after the header (and after a full box's version and flags: see fullBody)
};

// The boxes laid end to end in `bytes`, up to the first one whose size does not fit.
std::vector<Box> boxesIn(Bytes bytes) {
  std::vector<Box> boxes;
  while (bytes.size() >= 8) {
    FieldReader r(bytes);
    std::uint64_t size = r.u32();
    const std::uint32_t type = r.u32();
    std::uint64_t header = 8;
    if (size == 1) {
      size = r.read(8);
      header = 16;
      if (!r.ok()) break;
    } else if (size == 0) {
      size = bytes.size();  // to the end of what holds it
    }
    if (size < header || size > bytes.size()) break;
    boxes.push_back({type, bytes.subspan(std::size_t(header), std::size_t(size - header))});
    bytes = bytes.subspan(std::size_t(size));
  }
  return boxes;
}

// The first box of a type, as libheif takes it.
std::optional<Box> firstBox(Bytes bytes, std::uint32_t type) {
  for (const Box& b : boxesIn(bytes))
    if (b.type == type) return b;
  return std::nullopt;
}

// Items whose type is a derived picture, from 'infe' entries of version 2 and 3 (the older
// versions have no item type).
std::vector<HeifDerivedSize> derivedItems(Bytes iinf) {
  FieldReader r(iinf);
  const std::uint32_t version = r.u8();
  r.read(3);
  r.read(version == 0 ? 2 : 4);  // the entry count: every entry box present is looked at
  std::vector<HeifDerivedSize> items;
  if (!r.ok()) return items;
  for (const Box& entry : boxesIn(r.rest())) {
    if (entry.type != fourcc("infe")) continue;
    FieldReader e(entry.body);
    const std::uint32_t v = e.u8();
    e.read(3);
    if (v < 2) continue;
    const auto id = std::uint32_t(e.read(v == 2 ? 2 : 4));
    e.u16();  // protection index
    const std::uint32_t type = e.u32();
    if (!e.ok()) continue;
    if (type == fourcc("grid") || type == fourcc("iovl")) items.push_back({id, type == fourcc("iovl"), 0, 0});
  }
  return items;
}

struct Extent {
  std::uint64_t offset = 0, length = 0;
};
struct Location {
  std::uint32_t method = 0;  // 0: offsets in the file, 1: in 'idat'
  std::uint64_t base = 0;
  std::vector<Extent> extents;
};

// The first location 'iloc' gives for an item; nullopt when it gives none. Fails on a box
// that cannot be read to that item.
Result<std::optional<Location>> locationOf(Bytes iloc, std::uint32_t item) {
  FieldReader r(iloc);
  const std::uint32_t version = r.u8();
  r.read(3);
  if (version > 2) return fail("HEIF item locations of an unknown version");
  const std::uint32_t sizes = r.u16();
  const std::size_t offsetSize = sizes >> 12 & 15, lengthSize = sizes >> 8 & 15, baseSize = sizes >> 4 & 15,
                    indexSize = version >= 1 ? sizes & 15 : 0;
  const std::uint32_t count = version < 2 ? r.u16() : r.u32();
  for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
    Location at;
    const std::uint32_t id = version < 2 ? r.u16() : r.u32();
    if (version >= 1) at.method = r.u16() & 15;
    r.u16();  // data reference: this file
    at.base = r.read(baseSize);
    const std::uint32_t extents = r.u16();
    for (std::uint32_t k = 0; k < extents && r.ok(); ++k) {
      r.read(indexSize);
      Extent x;
      x.offset = r.read(offsetSize);
      x.length = r.read(lengthSize);
      if (id == item) at.extents.push_back(x);
    }
    if (!r.ok()) break;
    if (id == item) return std::optional<Location>(std::move(at));
  }
  if (!r.ok()) return fail("HEIF item locations are malformed");
  return std::optional<Location>();
}

// The first `want` bytes of an item's data (fewer when it has fewer), every extent checked
// against what it points into.
Result<std::vector<std::uint8_t>> itemHead(Bytes file, const std::optional<Box>& idat, const Location& at,
                                           std::size_t want) {
  Bytes source = file;
  if (at.method == 1) {
    if (!idat) return fail("HEIF item data is in an 'idat' box the file does not have");
    source = idat->body;
  }
  std::vector<std::uint8_t> head;
  for (const Extent& x : at.extents) {
    const std::uint64_t start = at.base + x.offset;
    if (start < at.base || start > source.size() || x.length > source.size() - start)
      return fail("HEIF item data lies outside the file");
    const std::size_t take = std::size_t(std::min<std::uint64_t>(x.length, want - head.size()));
    const Bytes part = source.subspan(std::size_t(start), take);
    head.insert(head.end(), part.begin(), part.end());
    if (head.size() == want) break;
  }
  return head;
}

// A grid's or an overlay's output size from its descriptor (16-bit fields, or 32-bit ones
// when flag 1 is set); false when the descriptor is too short for it.
bool readDerivedSize(const std::vector<std::uint8_t>& head, HeifDerivedSize& item) {
  FieldReader r(head);
  r.u8();  // version
  const std::size_t field = (r.u8() & 1) ? 4 : 2;
  if (item.overlay)
    r.read(8);  // the background colour, four 16-bit channels
  else
    r.u16();  // rows and columns, less one each
  item.width = std::int64_t(r.read(field));
  item.height = std::int64_t(r.read(field));
  return r.ok();
}

}  // namespace

Result<std::vector<HeifDerivedSize>> heifDerivedSizes(std::span<const std::uint8_t> file) {
  const auto meta = firstBox(file, fourcc("meta"));
  if (!meta || meta->body.size() < 4) return std::vector<HeifDerivedSize>{};
  const Bytes children = meta->body.subspan(4);  // after the version and flags
  const auto iinf = firstBox(children, fourcc("iinf"));
  if (!iinf) return std::vector<HeifDerivedSize>{};
  std::vector<HeifDerivedSize> items = derivedItems(iinf->body);
  if (items.empty()) return items;
  const auto iloc = firstBox(children, fourcc("iloc"));
  if (!iloc) return fail("HEIF file has derived pictures but no item locations");
  const auto idat = firstBox(children, fourcc("idat"));
  // Up to the output height of an overlay with 32-bit fields.
  constexpr std::size_t kLongestHead = 2 + 8 + 4 + 4;
  std::vector<HeifDerivedSize> sizes;
  for (HeifDerivedSize& item : items) {
    auto location = locationOf(iloc->body, item.item);
    if (!location) return fail(location.error());
    // No location, or a construction libheif 1.15 does not read: the library refuses the
    // picture itself before sizing anything.
    if (!location.value() || location.value()->method > 1) continue;
    auto head = itemHead(file, idat, *location.value(), kLongestHead);
    if (!head) return fail(head.error());
    if (!readDerivedSize(head.value(), item))
      return fail(std::string("HEIF ") + (item.overlay ? "overlay" : "grid") + " descriptor is truncated");
    sizes.push_back(item);
  }
  return sizes;
}

Status checkHeifDerivedPictures(std::span<const std::uint8_t> file) {
  auto items = heifDerivedSizes(file);
  if (!items) return fail(items.error());
  // Every one, not only the primary picture's: an alpha plane may be a grid of its own.
  for (const HeifDerivedSize& item : items.value()) {
    if (Status s =
            checkPictureBudget(PictureFormat::Heif, item.width, item.height, std::int64_t(file.size()));
        !s)
      return fail(std::string("HEIF ") + (item.overlay ? "overlay" : "grid") + ": " + s.error());
  }
  return success();
}

}  // namespace show
