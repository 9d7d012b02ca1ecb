#include "package/Records.h"

#include "base/Bytes.h"

namespace show {

using namespace bytes;

namespace {

// Offsets of the header's fields; the 51 bytes from 113 on are the builder's and unused.
enum HeaderOffset {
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
  kBackgroundExt = 108,
};

enum SlideOffset {
  kStart = 0,
  kSize = 4,
  kCompressedSize = 8,
  kExt = 12,
  kCaptionPosition = 20,
  kCaptionColor = 24,
  kCaptionMargin = 28,
  kCaptionBackColor = 32,
  kCaptionFont = 36,
  kCaptionStyle = 288,
  kCaptionSize = 292,
  kCaptionText = 296,
  kCaptionTransparent = 548,
  kCaptionAntialias = 552,
  kCaptionShadow = 556,
  kItemSeconds = 560,
  kItemStretch = 564,
  kMaskIndex = 568,
};
constexpr size_t kExtSize = 5;
constexpr size_t kMaskFormat = 12;

bool Flag(const unsigned char* p, int offset) {
  return p[offset] != 0;
}
void PutFlag(unsigned char* p, int offset, bool v) {
  p[offset] = v ? 1 : 0;
}

}  // namespace

PackageHeader DecodeHeader(const unsigned char* p) {
  PackageHeader h;
  h.DataSize = I32(p + kDataSize);
  h.FileLength = I32(p + kFileLength);
  h.ItemCount = I32(p + kItemCount);
  h.MelodyCount = I32(p + kMelodyCount);
  h.MaskCount = I32(p + kMaskCount);
  h.Seconds = I32(p + kSeconds);
  h.DisplayOrder = I32(p + kDisplayOrder);
  h.ItemAreaSize = I32(p + kItemAreaSize);
  h.BackgroundSize = I32(p + kBackgroundSize);
  h.BackgroundFullSize = I32(p + kBackgroundFullSize);
  h.MaskAreaSize = I32(p + kMaskAreaSize);
  h.PreviewSize = I32(p + kPreviewSize);
  h.MusicAreaSize = I32(p + kMusicAreaSize);
  h.Reserved52 = I32(p + kReserved52);
  h.BannerSize = I32(p + kBannerSize);
  h.LeadSize = I32(p + kLeadSize);
  h.BackColor = U32(p + kBackColor);
  h.BackColor2 = U32(p + kBackColor2);
  h.GradientStyle = I32(p + kGradientStyle);
  h.BackgroundImageMode = I32(p + kBackgroundImageMode);
  h.RandomColors = Flag(p, kRandomColors);
  h.RandomGradient = Flag(p, kRandomGradient);
  h.RepaintBackground = Flag(p, kRepaintBackground);
  h.Stretch = I32(p + kStretch);
  h.Loop = Flag(p, kLoop);
  h.Mute = Flag(p, kMute);
  h.ShuffleMelody = Flag(p, kShuffleMelody);
  h.DesktopStart = Flag(p, kDesktopStart);
  h.OpeningItem = Flag(p, kOpeningItem);
  h.PlayOneRandom = Flag(p, kPlayOneRandom);
  h.ExitMouseMove = Flag(p, kExitMouseMove);
  h.ExitMouseButton = Flag(p, kExitMouseButton);
  h.ExitKeyboard = Flag(p, kExitKeyboard);
  h.ExitESC = Flag(p, kExitESC);
  h.HideGeneralTab = Flag(p, kHideGeneralTab);
  h.HidePositionTab = Flag(p, kHidePositionTab);
  h.HideEffectsTab = Flag(p, kHideEffectsTab);
  h.HideSoundTab = Flag(p, kHideSoundTab);
  h.HideBehaviorTab = Flag(p, kHideBehaviorTab);
  h.EffectSpeed = I32(p + kEffectSpeed);
  h.BackgroundExt = FixedText(p + kBackgroundExt, kExtSize);
  return h;
}

HeaderBytes EncodeHeader(const PackageHeader& h) {
  HeaderBytes b{};
  unsigned char* p = b.data();
  PutI32(p + kDataSize, h.DataSize);
  PutI32(p + kFileLength, h.FileLength);
  PutI32(p + kItemCount, h.ItemCount);
  PutI32(p + kMelodyCount, h.MelodyCount);
  PutI32(p + kMaskCount, h.MaskCount);
  PutI32(p + kSeconds, h.Seconds);
  PutI32(p + kDisplayOrder, h.DisplayOrder);
  PutI32(p + kItemAreaSize, h.ItemAreaSize);
  PutI32(p + kBackgroundSize, h.BackgroundSize);
  PutI32(p + kBackgroundFullSize, h.BackgroundFullSize);
  PutI32(p + kMaskAreaSize, h.MaskAreaSize);
  PutI32(p + kPreviewSize, h.PreviewSize);
  PutI32(p + kMusicAreaSize, h.MusicAreaSize);
  PutI32(p + kReserved52, h.Reserved52);
  PutI32(p + kBannerSize, h.BannerSize);
  PutI32(p + kLeadSize, h.LeadSize);
  PutU32(p + kBackColor, h.BackColor);
  PutU32(p + kBackColor2, h.BackColor2);
  PutI32(p + kGradientStyle, h.GradientStyle);
  PutI32(p + kBackgroundImageMode, h.BackgroundImageMode);
  PutFlag(p, kRandomColors, h.RandomColors);
  PutFlag(p, kRandomGradient, h.RandomGradient);
  PutFlag(p, kRepaintBackground, h.RepaintBackground);
  PutI32(p + kStretch, h.Stretch);
  PutFlag(p, kLoop, h.Loop);
  PutFlag(p, kMute, h.Mute);
  PutFlag(p, kShuffleMelody, h.ShuffleMelody);
  PutFlag(p, kDesktopStart, h.DesktopStart);
  PutFlag(p, kOpeningItem, h.OpeningItem);
  PutFlag(p, kPlayOneRandom, h.PlayOneRandom);
  PutFlag(p, kExitMouseMove, h.ExitMouseMove);
  PutFlag(p, kExitMouseButton, h.ExitMouseButton);
  PutFlag(p, kExitKeyboard, h.ExitKeyboard);
  PutFlag(p, kExitESC, h.ExitESC);
  PutFlag(p, kHideGeneralTab, h.HideGeneralTab);
  PutFlag(p, kHidePositionTab, h.HidePositionTab);
  PutFlag(p, kHideEffectsTab, h.HideEffectsTab);
  PutFlag(p, kHideSoundTab, h.HideSoundTab);
  PutFlag(p, kHideBehaviorTab, h.HideBehaviorTab);
  PutI32(p + kEffectSpeed, h.EffectSpeed);
  PutFixedText(p + kBackgroundExt, kExtSize, h.BackgroundExt);
  return b;
}

SlideRecord DecodeSlide(const unsigned char* p) {
  SlideRecord r;
  r.Start = I32(p + kStart);
  r.Size = I32(p + kSize);
  r.CompressedSize = I32(p + kCompressedSize);
  r.Ext = FixedText(p + kExt, kExtSize);
  r.CaptionPosition = I32(p + kCaptionPosition);
  r.CaptionColor = U32(p + kCaptionColor);
  r.CaptionMargin = I32(p + kCaptionMargin);
  r.CaptionBackColor = U32(p + kCaptionBackColor);
  r.CaptionFont = ShortString(p + kCaptionFont, kShortStringMax);
  r.CaptionStyle = I32(p + kCaptionStyle);
  r.CaptionSize = I32(p + kCaptionSize);
  r.CaptionText = ShortString(p + kCaptionText, kShortStringMax);
  r.CaptionTransparent = I32(p + kCaptionTransparent);
  r.CaptionAntialias = I32(p + kCaptionAntialias);
  r.CaptionShadow = I32(p + kCaptionShadow);
  r.ItemSeconds = I32(p + kItemSeconds);
  r.ItemStretch = I32(p + kItemStretch);
  r.MaskIndex = I32(p + kMaskIndex);
  return r;
}

SlideBytes EncodeSlide(const SlideRecord& r) {
  SlideBytes b{};
  unsigned char* p = b.data();
  PutI32(p + kStart, r.Start);
  PutI32(p + kSize, r.Size);
  PutI32(p + kCompressedSize, r.CompressedSize);
  PutFixedText(p + kExt, kExtSize, r.Ext);
  PutI32(p + kCaptionPosition, r.CaptionPosition);
  PutU32(p + kCaptionColor, r.CaptionColor);
  PutI32(p + kCaptionMargin, r.CaptionMargin);
  PutU32(p + kCaptionBackColor, r.CaptionBackColor);
  PutShortString(p + kCaptionFont, kShortStringMax, r.CaptionFont);
  PutI32(p + kCaptionStyle, r.CaptionStyle);
  PutI32(p + kCaptionSize, r.CaptionSize);
  PutShortString(p + kCaptionText, kShortStringMax, r.CaptionText);
  PutI32(p + kCaptionTransparent, r.CaptionTransparent);
  PutI32(p + kCaptionAntialias, r.CaptionAntialias);
  PutI32(p + kCaptionShadow, r.CaptionShadow);
  PutI32(p + kItemSeconds, r.ItemSeconds);
  PutI32(p + kItemStretch, r.ItemStretch);
  PutI32(p + kMaskIndex, r.MaskIndex);
  return b;
}

MaskRecord DecodeMask(const unsigned char* p) {
  MaskRecord r;
  r.Start = I32(p + kStart);
  r.Size = I32(p + kSize);
  r.CompressedSize = I32(p + kCompressedSize);
  r.Format = p[kMaskFormat];
  return r;
}

MaskBytes EncodeMask(const MaskRecord& r) {
  MaskBytes b{};
  PutI32(b.data() + kStart, r.Start);
  PutI32(b.data() + kSize, r.Size);
  PutI32(b.data() + kCompressedSize, r.CompressedSize);
  b[kMaskFormat] = r.Format;
  return b;
}

MelodyRecord DecodeMelody(const unsigned char* p) {
  MelodyRecord r;
  r.Start = I32(p + kStart);
  r.Size = I32(p + kSize);
  r.CompressedSize = I32(p + kCompressedSize);
  r.Ext = FixedText(p + kExt, kExtSize);
  return r;
}

MelodyBytes EncodeMelody(const MelodyRecord& r) {
  MelodyBytes b{};
  PutI32(b.data() + kStart, r.Start);
  PutI32(b.data() + kSize, r.Size);
  PutI32(b.data() + kCompressedSize, r.CompressedSize);
  PutFixedText(b.data() + kExt, kExtSize, r.Ext);
  return b;
}

}  // namespace show
