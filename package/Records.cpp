/*
 * Translates the header and the three kinds of record between their fixed byte layout and plain
 * structs. Encoder and decoder of each kind share one set of offsets, so a field has to be added
 * to the offsets and to both functions. The decoders check no values: the reader tests counts,
 * offsets and sizes afterwards, and supplies buffers that hold the whole record. The encoders
 * start from zeroed arrays, which the writer puts over the placeholders it left.
 */
#include "package/Records.h"

#include "base/Bytes.h"

namespace show {

using namespace bytes;

namespace {

// Offsets of the header's fields; the 51 bytes from 113 on are the builder's and unused.
enum HeaderOffset {
  // These positions are the file format, so changing one makes existing shows unreadable. Gaps
  // such as byte 83, between a flag and the 4-byte field at 84, are not read and are written as
  // zero.
  kDataSize = 0,
  kFileLength = 4,
  kItemCount = 8,
  kMelodyCount = 12,
  kMaskCount = 16,
  kSeconds = 20,
  kDisplayOrder = 24,
  kItemAreaSize = 28,
  kBackgroundSize = 32,
  kBackgroundFullSize = 36,
  kMaskAreaSize = 40,
  kPreviewSize = 44,
  kMusicAreaSize = 48,
  // Has no meaning here but is decoded and encoded like the rest, so its value survives a round
  // trip.
  kReserved52 = 52,
  kBannerSize = 56,
  kLeadSize = 60,
  kBackColor = 64,
  kBackColor2 = 68,
  kGradientStyle = 72,
  kBackgroundImageMode = 76,
  kRandomColors = 80,
  kRandomGradient = 81,
  kRepaintBackground = 82,
  kStretch = 84,
  kLoop = 88,
  kMute = 89,
  kShuffleMelody = 90,
  kDesktopStart = 91,
  kOpeningItem = 92,
  kPlayOneRandom = 93,
  kExitMouseMove = 94,
  kExitMouseButton = 95,
  kExitKeyboard = 96,
  kExitESC = 97,
  kHideGeneralTab = 98,
  kHidePositionTab = 99,
  kHideEffectsTab = 100,
  kHideSoundTab = 101,
  kHideBehaviorTab = 102,
  kEffectSpeed = 104,
  // The last field: 5 bytes, 108 to 112, right before the unused ones.
  kBackgroundExt = 108,
};

enum SlideOffset {
  // The first three offsets serve slides, masks and melodies alike; kExt serves slides and
  // melodies. Moving one of them changes more than the slide record.
  kStart = 0,
  kSize = 4,
  kCompressedSize = 8,
  kExt = 12,
  kCaptionPosition = 20,
  kCaptionColor = 24,
  kCaptionMargin = 28,
  kCaptionBackColor = 32,
  // The font's slot runs to CaptionStyle at 288, so it has 252 bytes; the caption text at 296 has
  // the same room, up to 548.
  kCaptionFont = 36,
  kCaptionStyle = 288,
  kCaptionSize = 292,
  kCaptionText = 296,
  kCaptionTransparent = 548,
  kCaptionAntialias = 552,
  kCaptionShadow = 556,
  kItemSeconds = 560,
  kItemStretch = 564,
  // The last field, 4 bytes from 568, so a slide record needs at least 572 bytes.
  kMaskIndex = 568,
};
// Bytes 17 to 19 of a slide record stay unused, as the 5 bytes from 12 end before the next field
// at 20.
constexpr size_t kExtSize = 5;
// The same position as kExt, but a mask has a single format byte there in place of an extension.
constexpr size_t kMaskFormat = 12;

// Any non-zero byte counts as true, while putFlag writes only 0 or 1: a stored 255 reads as true
// and is written back as 1.
bool flag(const unsigned char* p, int offset) {
  return p[offset] != 0;
}
void putFlag(unsigned char* p, int offset, bool v) {
  p[offset] = v ? 1 : 0;
}

}  // namespace

// `p` must point at 113 readable bytes or more. Negative or oversized values come back as stored;
// readShowPackage rejects bad sizes before using them.
PackageHeader decodeHeader(const unsigned char* p) {
  PackageHeader h;
  h.DataSize = i32(p + kDataSize);
  h.FileLength = i32(p + kFileLength);
  h.ItemCount = i32(p + kItemCount);
  h.MelodyCount = i32(p + kMelodyCount);
  h.MaskCount = i32(p + kMaskCount);
  h.Seconds = i32(p + kSeconds);
  h.DisplayOrder = i32(p + kDisplayOrder);
  h.ItemAreaSize = i32(p + kItemAreaSize);
  h.BackgroundSize = i32(p + kBackgroundSize);
  h.BackgroundFullSize = i32(p + kBackgroundFullSize);
  h.MaskAreaSize = i32(p + kMaskAreaSize);
  h.PreviewSize = i32(p + kPreviewSize);
  h.MusicAreaSize = i32(p + kMusicAreaSize);
  h.Reserved52 = i32(p + kReserved52);
  h.BannerSize = i32(p + kBannerSize);
  h.LeadSize = i32(p + kLeadSize);
  // Colours are read as unsigned, unlike counts and sizes, so that all 32 bits are kept as they
  // are.
  h.BackColor = u32(p + kBackColor);
  h.BackColor2 = u32(p + kBackColor2);
  h.GradientStyle = i32(p + kGradientStyle);
  h.BackgroundImageMode = i32(p + kBackgroundImageMode);
  h.RandomColors = flag(p, kRandomColors);
  h.RandomGradient = flag(p, kRandomGradient);
  h.RepaintBackground = flag(p, kRepaintBackground);
  // A 4-byte number in the header, unlike the one-byte flags before and after it.
  h.Stretch = i32(p + kStretch);
  h.Loop = flag(p, kLoop);
  h.Mute = flag(p, kMute);
  h.ShuffleMelody = flag(p, kShuffleMelody);
  h.DesktopStart = flag(p, kDesktopStart);
  h.OpeningItem = flag(p, kOpeningItem);
  h.PlayOneRandom = flag(p, kPlayOneRandom);
  h.ExitMouseMove = flag(p, kExitMouseMove);
  h.ExitMouseButton = flag(p, kExitMouseButton);
  h.ExitKeyboard = flag(p, kExitKeyboard);
  h.ExitESC = flag(p, kExitESC);
  h.HideGeneralTab = flag(p, kHideGeneralTab);
  h.HidePositionTab = flag(p, kHidePositionTab);
  h.HideEffectsTab = flag(p, kHideEffectsTab);
  h.HideSoundTab = flag(p, kHideSoundTab);
  h.HideBehaviorTab = flag(p, kHideBehaviorTab);
  h.EffectSpeed = i32(p + kEffectSpeed);
  h.BackgroundExt = fixedText(p + kBackgroundExt, kExtSize);
  return h;
}

// Writes the values as given. The writer must have filled in the counts, block sizes and DataSize
// first; FileLength may still be patched in the file afterwards.
HeaderBytes encodeHeader(const PackageHeader& h) {
  // The braces zero the array, so gaps and the unused bytes at the end do not carry stray memory
  // into the file.
  HeaderBytes b{};
  unsigned char* p = b.data();
  putI32(p + kDataSize, h.DataSize);
  putI32(p + kFileLength, h.FileLength);
  putI32(p + kItemCount, h.ItemCount);
  putI32(p + kMelodyCount, h.MelodyCount);
  putI32(p + kMaskCount, h.MaskCount);
  putI32(p + kSeconds, h.Seconds);
  putI32(p + kDisplayOrder, h.DisplayOrder);
  putI32(p + kItemAreaSize, h.ItemAreaSize);
  putI32(p + kBackgroundSize, h.BackgroundSize);
  putI32(p + kBackgroundFullSize, h.BackgroundFullSize);
  putI32(p + kMaskAreaSize, h.MaskAreaSize);
  putI32(p + kPreviewSize, h.PreviewSize);
  putI32(p + kMusicAreaSize, h.MusicAreaSize);
  putI32(p + kReserved52, h.Reserved52);
  putI32(p + kBannerSize, h.BannerSize);
  putI32(p + kLeadSize, h.LeadSize);
  putU32(p + kBackColor, h.BackColor);
  putU32(p + kBackColor2, h.BackColor2);
  putI32(p + kGradientStyle, h.GradientStyle);
  putI32(p + kBackgroundImageMode, h.BackgroundImageMode);
  putFlag(p, kRandomColors, h.RandomColors);
  putFlag(p, kRandomGradient, h.RandomGradient);
  putFlag(p, kRepaintBackground, h.RepaintBackground);
  putI32(p + kStretch, h.Stretch);
  putFlag(p, kLoop, h.Loop);
  putFlag(p, kMute, h.Mute);
  putFlag(p, kShuffleMelody, h.ShuffleMelody);
  putFlag(p, kDesktopStart, h.DesktopStart);
  putFlag(p, kOpeningItem, h.OpeningItem);
  putFlag(p, kPlayOneRandom, h.PlayOneRandom);
  putFlag(p, kExitMouseMove, h.ExitMouseMove);
  putFlag(p, kExitMouseButton, h.ExitMouseButton);
  putFlag(p, kExitKeyboard, h.ExitKeyboard);
  putFlag(p, kExitESC, h.ExitESC);
  putFlag(p, kHideGeneralTab, h.HideGeneralTab);
  putFlag(p, kHidePositionTab, h.HidePositionTab);
  putFlag(p, kHideEffectsTab, h.HideEffectsTab);
  putFlag(p, kHideSoundTab, h.HideSoundTab);
  putFlag(p, kHideBehaviorTab, h.HideBehaviorTab);
  putI32(p + kEffectSpeed, h.EffectSpeed);
  putFixedText(p + kBackgroundExt, kExtSize, h.BackgroundExt);
  return b;
}

// Start counts from the package's first byte and is turned into a file position only by the
// reader. MaskIndex comes back as stored, without a look at the number of masks.
SlideRecord decodeSlide(const unsigned char* p) {
  SlideRecord r;
  r.Start = i32(p + kStart);
  r.Size = i32(p + kSize);
  r.CompressedSize = i32(p + kCompressedSize);
  r.Ext = fixedText(p + kExt, kExtSize);
  r.CaptionPosition = i32(p + kCaptionPosition);
  r.CaptionColor = u32(p + kCaptionColor);
  r.CaptionMargin = i32(p + kCaptionMargin);
  r.CaptionBackColor = u32(p + kCaptionBackColor);
  // The text fields have slots of fixed length, so the numbers behind them keep their offsets
  // whatever the text's length.
  r.CaptionFont = shortString(p + kCaptionFont, kShortStringMax);
  r.CaptionStyle = i32(p + kCaptionStyle);
  r.CaptionSize = i32(p + kCaptionSize);
  r.CaptionText = shortString(p + kCaptionText, kShortStringMax);
  r.CaptionTransparent = i32(p + kCaptionTransparent);
  r.CaptionAntialias = i32(p + kCaptionAntialias);
  r.CaptionShadow = i32(p + kCaptionShadow);
  r.ItemSeconds = i32(p + kItemSeconds);
  r.ItemStretch = i32(p + kItemStretch);
  r.MaskIndex = i32(p + kMaskIndex);
  return r;
}

// The result is patched over one placeholder, so its length must match kSlideRecordSize; a longer
// array would run into the next record or the first blob.
SlideBytes encodeSlide(const SlideRecord& r) {
  SlideBytes b{};
  unsigned char* p = b.data();
  putI32(p + kStart, r.Start);
  putI32(p + kSize, r.Size);
  putI32(p + kCompressedSize, r.CompressedSize);
  // Bounded by kExtSize, which keeps the extension out of the caption fields.
  putFixedText(p + kExt, kExtSize, r.Ext);
  putI32(p + kCaptionPosition, r.CaptionPosition);
  putU32(p + kCaptionColor, r.CaptionColor);
  putI32(p + kCaptionMargin, r.CaptionMargin);
  putU32(p + kCaptionBackColor, r.CaptionBackColor);
  putShortString(p + kCaptionFont, kShortStringMax, r.CaptionFont);
  putI32(p + kCaptionStyle, r.CaptionStyle);
  putI32(p + kCaptionSize, r.CaptionSize);
  putShortString(p + kCaptionText, kShortStringMax, r.CaptionText);
  putI32(p + kCaptionTransparent, r.CaptionTransparent);
  putI32(p + kCaptionAntialias, r.CaptionAntialias);
  putI32(p + kCaptionShadow, r.CaptionShadow);
  putI32(p + kItemSeconds, r.ItemSeconds);
  putI32(p + kItemStretch, r.ItemStretch);
  putI32(p + kMaskIndex, r.MaskIndex);
  return b;
}

MaskRecord decodeMask(const unsigned char* p) {
  MaskRecord r;
  r.Start = i32(p + kStart);
  r.Size = i32(p + kSize);
  r.CompressedSize = i32(p + kCompressedSize);
  // One byte, not a 4-byte number, so it can be taken without regard to byte order.
  r.Format = p[kMaskFormat];
  return r;
}

// Bytes after the format stay zero from the initialisation.
MaskBytes encodeMask(const MaskRecord& r) {
  MaskBytes b{};
  putI32(b.data() + kStart, r.Start);
  putI32(b.data() + kSize, r.Size);
  putI32(b.data() + kCompressedSize, r.CompressedSize);
  b[kMaskFormat] = r.Format;
  return b;
}

// Same layout as the start of a slide record, but Start counts from the music block, not from the
// package.
MelodyRecord decodeMelody(const unsigned char* p) {
  MelodyRecord r;
  r.Start = i32(p + kStart);
  r.Size = i32(p + kSize);
  r.CompressedSize = i32(p + kCompressedSize);
  r.Ext = fixedText(p + kExt, kExtSize);
  return r;
}

MelodyBytes encodeMelody(const MelodyRecord& r) {
  MelodyBytes b{};
  putI32(b.data() + kStart, r.Start);
  putI32(b.data() + kSize, r.Size);
  putI32(b.data() + kCompressedSize, r.CompressedSize);
  // The writer takes Ext from the melody as the caller gave it; this slot holds 5 bytes of it at
  // most.
  putFixedText(b.data() + kExt, kExtSize, r.Ext);
  return b;
}

}  // namespace show
