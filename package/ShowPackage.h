// The show package appended to the player executable: its trailer (PackageHeader and the
// "Pavonetrix" mark), the sixteen ExtraData texts and the item, mask and melody records.
//
// File layout from DataStart (= file length - DataSize):
//   block 1 lead | 2 preview | 3 banner | 4 item area | 5 mask area | 6 background |
//   7 music area | ExtraData texts | PackageHeader (164) | PackageMark (10)
// All numbers are little-endian; offsets and sizes are signed 32-bit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/VideoExtension.h"

namespace show {

class ByteSource;

inline constexpr char kPackageMark[] = "Pavonetrix";
inline constexpr int kPackageMarkSize = 10;
inline constexpr int kPackageHeaderSize = 164;
inline constexpr int kTrailerSize = kPackageHeaderSize + kPackageMarkSize;
inline constexpr int kSlideRecordSize = 572;
inline constexpr int kMaskRecordSize = 16;
inline constexpr int kMelodyRecordSize = 572;
inline constexpr int kExtraTextCount = 16;
inline constexpr int kShortStringMax = 251;
// No declared inflated size above this is accepted: a show's single picture, clip or
// melody has no business being larger, and it stops a lying header from filling the disk.
inline constexpr int64_t kMaxInflatedSize = int64_t{512} << 20;

// What the user is told when the show cannot be loaded, whatever the reason.
inline constexpr char kLoaderFailureMessage[] =
    "The screen saver can not run because of one of the following reasons:\r\n\r\n"
    "* The file is corrupted\r\n"
    "* Your computer is out of resources\r\n"
    "* Windows error";

struct PackageHeader {
  int32_t DataSize = 0;
  int32_t FileLength = 0;  // replaced in memory by the real file length once read
  int32_t ItemCount = 0;
  int32_t MelodyCount = 0;
  int32_t MaskCount = 0;
  int32_t Seconds = 0;
  int32_t DisplayOrder = 0;
  int32_t ItemAreaSize = 0;
  int32_t BackgroundSize = 0;
  int32_t BackgroundFullSize = 0;
  int32_t MaskAreaSize = 0;
  int32_t PreviewSize = 0;
  int32_t MusicAreaSize = 0;
  int32_t Reserved52 = 0;  // kFollowsUserPhotos in our photo show; anything else means nothing
  int32_t BannerSize = 0;
  int32_t LeadSize = 0;
  uint32_t BackColor = 0;  // 0x00BBGGRR
  uint32_t BackColor2 = 0;
  int32_t GradientStyle = 0;
  int32_t BackgroundImageMode = 0;
  bool RandomColors = false;
  bool RandomGradient = false;
  bool RepaintBackground = false;
  int32_t Stretch = 0;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  bool DesktopStart = false;
  bool OpeningItem = false;
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  bool HideGeneralTab = false;
  bool HidePositionTab = false;
  bool HideEffectsTab = false;
  bool HideSoundTab = false;
  bool HideBehaviorTab = false;
  int32_t EffectSpeed = 0;
  std::string BackgroundExt;  // up to five characters, NULs stripped (raw, not yet safe)
};

// The reserved header field of a show that follows the user's own photo folders (the
// photo show we install) until its options name others. Written only by our packer; a
// described player reads past it. A magic value rather than a flag, so that a stray value
// another builder left there means nothing.
inline constexpr int32_t kFollowsUserPhotos = 0x544F4850;  // "PHOT"
[[nodiscard]] inline bool followsUserPhotos(const PackageHeader& h) {
  return h.Reserved52 == kFollowsUserPhotos;
}

// One item (picture or video clip) of block 4. Start is an offset from DataStart.
struct SlideRecord {
  int32_t Start = 0;
  int32_t Size = 0;            // length after inflating (plain: stored length)
  int32_t CompressedSize = 0;  // > 0: a zlib stream of this many bytes; 0: stored plain
  std::string Ext;             // up to five characters, NULs stripped (raw)
  int32_t CaptionPosition = 0;
  uint32_t CaptionColor = 0;
  int32_t CaptionMargin = 0;
  uint32_t CaptionBackColor = 0;
  std::string CaptionFont;  // empty means "Verdana"
  int32_t CaptionStyle = 0;
  int32_t CaptionSize = 0;
  std::string CaptionText;  // empty means no caption
  int32_t CaptionTransparent = 0;
  int32_t CaptionAntialias = 0;
  int32_t CaptionShadow = 0;
  int32_t ItemSeconds = 0;
  int32_t ItemStretch = -1;
  int32_t MaskIndex = -1;
};

struct MaskRecord {
  int32_t Start = 0;  // from DataStart
  int32_t Size = 0;
  int32_t CompressedSize = 0;
  uint8_t Format = 0;  // 0 BMP, 1 PNG, anything else GIF
};

// Same layout as SlideRecord; only the first four fields mean anything. Start counts
// from the start of block 7, not from DataStart.
struct MelodyRecord {
  int32_t Start = 0;
  int32_t Size = 0;
  int32_t CompressedSize = 0;
  std::string Ext;
};

// Where one stored blob lies in the show file, as ExtractBlob takes it.
struct BlobRef {
  bool Compressed = false;
  int64_t Position = 0;    // absolute offset in the file
  int64_t StoredSize = 0;  // bytes in the file (compressed blobs)
  int64_t FullSize = 0;    // bytes after inflating (plain: bytes copied)
};

// The texts of ExtraData in their stored order.
enum class ExtraText : int {
  Title = 0,
  AboutText = 1,
  Website = 2,
  F1link = 10,
  Exitlink = 11,
  Bannerlink = 12,
  Readme = 14,
  Effect = 15,
};

struct ShowPackage {
  std::filesystem::path Path;  // the file read (the show's executable)
  PackageHeader Header;
  std::array<std::string, kExtraTextCount> Texts;  // 8-bit, as stored
  std::vector<SlideRecord> Items;                  // empty when read settings-only
  std::vector<MaskRecord> Masks;
  std::vector<MelodyRecord> Melodies;

  int64_t FileLength = 0;
  int64_t DataStart = 0;
  // Absolute start of blocks 1..7 (index 0 unused) and of ExtraData.
  std::array<int64_t, 8> BlockStart{};
  int64_t ExtraDataStart = 0;

  const std::string& text(ExtraText t) const { return Texts[static_cast<int>(t)]; }
  const std::string& Title() const { return text(ExtraText::Title); }
  const std::string& AboutText() const { return text(ExtraText::AboutText); }
  const std::string& Website() const { return text(ExtraText::Website); }
  const std::string& F1link() const { return text(ExtraText::F1link); }
  const std::string& Exitlink() const { return text(ExtraText::Exitlink); }
  const std::string& Bannerlink() const { return text(ExtraText::Bannerlink); }
  const std::string& Readme() const { return text(ExtraText::Readme); }
  const std::string& Effect() const { return text(ExtraText::Effect); }
  int64_t leadStart() const { return BlockStart[1]; }
  int64_t previewStart() const { return BlockStart[2]; }
  int64_t bannerStart() const { return BlockStart[3]; }
  int64_t itemAreaStart() const { return BlockStart[4]; }
  int64_t maskAreaStart() const { return BlockStart[5]; }
  int64_t backgroundStart() const { return BlockStart[6]; }
  int64_t musicAreaStart() const { return BlockStart[7]; }

  // Locate a blob, checked to lie inside the package's data area. A failure here means
  // that one entry is unusable; the caller skips it.
  Result<BlobRef> itemBlob(size_t index) const;
  Result<BlobRef> maskBlob(size_t index) const;
  Result<BlobRef> melodyBlob(size_t index) const;
  Result<BlobRef> backgroundBlob() const;  // fails when there is no background picture
  Result<BlobRef> previewBlob() const;     // fails when there is no preview picture
};

// Reads the package at the end of `path`. settingsOnly reads the header and the texts
// only (configuration mode and preview); otherwise the records as well. Every count,
// size and offset is checked against the file before it is used.
Result<ShowPackage> readShowPackage(const std::filesystem::path& path, bool settingsOnly);
// The same from any byte source (a show held in memory); Path stays empty.
Result<ShowPackage> readShowPackage(ByteSource& source, bool settingsOnly);

// With PlayOneRandom and several melodies, keeps one, chosen by random(MelodyCount), as the
// only melody (record 0, MelodyCount 1). random(n) must return 0..n-1.
void keepOneRandomMelody(ShowPackage& package, bool playOneRandom, const std::function<int(int)>& random);

// The file name extension that is safe to use: a dot and the ASCII letters and digits of
// `raw` (".j/p..g" -> ".jpg"); empty when `raw` has none.
std::string safeExtension(const std::string& raw);

}  // namespace show
