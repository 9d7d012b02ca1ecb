#include "package/PackageWriter.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "base/Bytes.h"
#include "package/Records.h"

namespace show {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// A stored blob and the three record fields that describe it.
struct Stored {
  std::string bytes;
  int32_t size = 0;
  int32_t compressedSize = 0;
};

Result<Stored> store(const std::string& data, bool compress, int level) {
  if (static_cast<int64_t>(data.size()) > kInt32Max) return fail("a file is too large for a show");
  Stored s;
  s.size = static_cast<int32_t>(data.size());
  if (compress && !data.empty()) {
    auto z = Compress(data, level);
    if (!z) return Failure{z.error()};
    s.bytes = std::move(z.value());
    s.compressedSize = static_cast<int32_t>(s.bytes.size());
  } else {
    s.bytes = data;
  }
  return s;
}

}  // namespace

Result<std::string> Compress(const std::string& data, int level) {
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::string out(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), level) != Z_OK)
    return fail("zlib could not compress");
  out.resize(bound);
  return out;
}

Result<std::string> PackageWriter::build() const {
  PackageHeader h = Header;
  std::string pkg;  // offset 0 is DataStart
  pkg += Lead;
  pkg += Preview;
  pkg += Banner;

  // Each area: its records first (placeholders until the blobs are placed), then the blobs.
  auto beginArea = [&](size_t count, size_t recordSize) {
    const size_t start = pkg.size();
    pkg.append(count * recordSize, '\0');
    return start;
  };
  auto placeBlob = [&](const std::string& data, bool compress) -> Result<Stored> {
    auto stored = store(data, compress, CompressionLevel);
    if (stored) pkg += stored->bytes;
    return stored;
  };

  const size_t itemStart = beginArea(Items.size(), kSlideRecordSize);
  for (size_t i = 0; i < Items.size(); ++i) {
    SlideRecord r = Items[i].Record;
    r.Start = static_cast<int32_t>(pkg.size());  // from DataStart
    auto stored = placeBlob(Items[i].Data, Items[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    const auto bytes = encodeSlide(r);
    pkg.replace(itemStart + i * kSlideRecordSize, bytes.size(), reinterpret_cast<const char*>(bytes.data()),
                bytes.size());
  }
  h.ItemCount = static_cast<int32_t>(Items.size());
  h.ItemAreaSize = static_cast<int32_t>(pkg.size() - itemStart);

  const size_t maskStart = beginArea(Masks.size(), kMaskRecordSize);
  for (size_t i = 0; i < Masks.size(); ++i) {
    MaskRecord r;
    r.Start = static_cast<int32_t>(pkg.size());  // from DataStart
    r.Format = Masks[i].Format;
    auto stored = placeBlob(Masks[i].Data, Masks[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    const auto bytes = encodeMask(r);
    pkg.replace(maskStart + i * kMaskRecordSize, bytes.size(), reinterpret_cast<const char*>(bytes.data()),
                bytes.size());
  }
  h.MaskCount = static_cast<int32_t>(Masks.size());
  h.MaskAreaSize = static_cast<int32_t>(pkg.size() - maskStart);

  h.BackgroundSize = 0;
  h.BackgroundFullSize = 0;
  h.BackgroundExt.clear();
  if (!Background.empty()) {
    auto z = Compress(Background, CompressionLevel);  // always compressed, whatever it is
    if (!z) return Failure{z.error()};
    pkg += z.value();
    h.BackgroundSize = static_cast<int32_t>(z->size());
    h.BackgroundFullSize = static_cast<int32_t>(Background.size());
    h.BackgroundExt = BackgroundExt;
  }

  const size_t musicStart = beginArea(Melodies.size(), kMelodyRecordSize);
  for (size_t i = 0; i < Melodies.size(); ++i) {
    MelodyRecord r;
    r.Start = static_cast<int32_t>(pkg.size() - musicStart);  // from the block's own start
    r.Ext = Melodies[i].Ext;
    auto stored = placeBlob(Melodies[i].Data, Melodies[i].Compress);
    if (!stored) return Failure{stored.error()};
    r.Size = stored->size;
    r.CompressedSize = stored->compressedSize;
    const auto bytes = encodeMelody(r);
    pkg.replace(musicStart + i * kMelodyRecordSize, bytes.size(), reinterpret_cast<const char*>(bytes.data()),
                bytes.size());
  }
  h.MelodyCount = static_cast<int32_t>(Melodies.size());
  h.MusicAreaSize = static_cast<int32_t>(pkg.size() - musicStart);

  h.LeadSize = static_cast<int32_t>(Lead.size());
  h.PreviewSize = static_cast<int32_t>(Preview.size());
  h.BannerSize = static_cast<int32_t>(Banner.size());

  for (const std::string& text : Texts) {
    if (text.size() > 0xFFFF) return fail("a text is longer than 65535 bytes");
    pkg += static_cast<char>(text.size() & 0xFF);
    pkg += static_cast<char>(text.size() >> 8);
    pkg += text;
  }
  pkg += GapBeforeHeader;

  const int64_t total = static_cast<int64_t>(pkg.size()) + kTrailerSize;
  if (total > kInt32Max) return fail("the show is larger than 2 GiB");
  h.DataSize = static_cast<int32_t>(total);
  const auto header = encodeHeader(h);
  pkg.append(reinterpret_cast<const char*>(header.data()), header.size());
  pkg.append(kPackageMark, kPackageMarkSize);
  return pkg;
}

Status PackageWriter::write(const std::filesystem::path& out, const std::filesystem::path& player) const {
  std::ifstream in(player, std::ios::binary);
  if (!in) return fail("cannot read the player " + player.string());
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read the player " + player.string());

  auto pkg = build();
  if (!pkg) return Failure{pkg.error()};
  // FileLength is informational only: the reader always uses the real length.
  const int64_t fileLength = static_cast<int64_t>(file.size() + pkg->size());
  if (fileLength > kInt32Max) return fail("the show is larger than 2 GiB");
  file += pkg.value();
  bytes::putI32(reinterpret_cast<unsigned char*>(file.data()) + fileLength - kTrailerSize + 4,
                static_cast<int32_t>(fileLength));

  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  if (!o) return fail("cannot create " + out.string());
  o.write(file.data(), static_cast<std::streamsize>(file.size()));
  o.close();
  if (!o) return fail("cannot write " + out.string());
  std::error_code ec;
  std::filesystem::permissions(out,
                               std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add, ec);
  return success();
}

}  // namespace show
