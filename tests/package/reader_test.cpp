/*
 * Checks the package reader from two sides. A show assembled byte by byte fixes the exact layout,
 * and a show produced by PackageWriter must come back with the same fields, texts and blobs. The
 * hand-made one matters because a writer and reader sharing the same mistake would still agree
 * with each other. In both, records are parsed first and then turned into blob references, which
 * are extracted to a file and compared. Smaller tests cover the closing mark, the choice of one
 * melody and the handling of extensions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PackageTestUtil.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"

namespace show::test {
namespace {

// Little-endian bytes laid out by hand, independent of the package code under test.
struct Bytes {
  std::string s;
  // Appends the lowest byte first; the cast to unsigned lets negative values such as the reserved
  // -5 be shifted into their two's complement bytes.
  void i32(int32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
  }
  void u8(int v) { s += static_cast<char>(v); }
  void raw(const std::string& r) { s += r; }
  void zeros(size_t n) { s.append(n, '\0'); }
  // A 16-bit length, low byte first, then the characters with no terminator. A text of 300 bytes
  // starts with 2C 01, and 65535 is the longest that fits.
  void text(const std::string& t) {
    u8(static_cast<int>(t.size() & 0xFF));
    u8(static_cast<int>(t.size() >> 8));
    raw(t);
  }
  // Always takes 252 bytes: a length byte and a 251-byte field padded with zeros. "Arial" gives 5,
  // five letters and 246 zeros. The text must not exceed 251 bytes, or the unsigned subtraction
  // wraps to a huge padding count.
  void shortString(const std::string& t) {
    u8(static_cast<int>(t.size()));
    raw(t);
    zeros(251 - t.size());
  }
};

// One item (".MPEG", no NUL), one mask of Format 7, one melody, a 65535-byte text, empty
// texts, junk between the texts and the header and a stale stored file length.
std::string handLaidShow() {
  Bytes b;
  b.raw("PLAYER");  // DataStart = 6
  b.raw("LLL");     // block 1
  b.raw("BMpv");    // block 2
  b.raw("bn");      // block 3
  // block 4: one record, then the item's five bytes at 3+4+2+572 = 581 from DataStart
  b.i32(581);
  b.i32(5);
  b.i32(0);
  // The extension field is eight bytes wide, so five characters need three bytes of padding.
  b.raw(".MPEG");
  b.zeros(3);
  b.i32(4);
  b.i32(0x00112233);
  b.i32(12);
  b.i32(0x00445566);
  b.shortString("Arial");
  b.i32(2 | 4);
  b.i32(18);
  b.shortString("Hello caption");
  b.i32(1);
  b.i32(0);
  b.i32(1);
  b.i32(9);
  b.i32(3);
  b.i32(0);
  b.raw("hello");
  // block 5: a mask record of Format 7 sharing the item's bytes
  b.i32(581);
  b.i32(5);
  b.i32(0);
  // The format byte and its padding bring the record to 12 + 4 = 16 bytes, the value given as
  // MaskAreaSize.
  b.u8(7);
  b.zeros(3);
  // block 6: none; block 7: one melody record, blob at 572 from the block's start
  b.i32(572);
  b.i32(4);
  b.i32(0);
  b.raw(".mid");
  b.u8(0);
  // Fills the melody record up to 572 bytes (12 + 4 + 1 + 555), the same length as an item record,
  // which is why the tune's Start is 572.
  b.zeros(555);
  b.raw("tune");
  b.text("Title!");
  b.text("");
  b.text("https://example.org/");
  // Fills indexes 3 to 13, with only the exit link at 11 non-empty. Index 14 is the readme and 15
  // the effect, making sixteen texts in all.
  for (int i = 3; i < 14; ++i) b.text(i == 11 ? "https://exit.example/" : "");
  // The longest text the 16-bit length can express, so both length bytes are FF; a reader that
  // treated them as signed would fail here.
  b.text(std::string(65535, 'r'));
  b.text(std::string("\x01\x74", 2));
  // The header is found from the end of the file, so bytes between the last text and the header
  // must do no harm.
  b.raw("GAP BYTES");
  // Counts everything from DataStart to the end of the file: what is laid so far without the 6
  // player bytes, plus 164 header bytes and the 10-byte mark. Subtracting it from the file size
  // leads the reader back to offset 6.
  const int32_t dataSize = static_cast<int32_t>(b.s.size() - 6 + 174);
  Bytes h;
  h.i32(dataSize);
  h.i32(12345);  // stored file length: stale on purpose
  h.i32(1);
  h.i32(1);
  h.i32(1);  // ItemCount, MelodyCount, MaskCount
  h.i32(11);
  h.i32(2);  // Seconds, DisplayOrder
  // One record and its blob: 572 + 5.
  h.i32(577);
  h.i32(0);
  h.i32(0);  // ItemAreaSize, BackgroundSize, BackgroundFullSize
  h.i32(16);
  h.i32(4);
  // One melody record and its blob: 572 + 4.
  h.i32(576);  // MaskAreaSize, PreviewSize, MusicAreaSize
  // A negative value in the reserved field must not stop the load.
  h.i32(-5);
  h.i32(2);
  h.i32(3);  // reserved, BannerSize, LeadSize
  h.i32(0x000000FF);
  h.i32(0x00FF0000);
  h.i32(8);
  h.i32(1);
  h.u8(1);
  h.u8(0);
  h.u8(1);
  h.u8(0);
  h.i32(3);
  // Even offsets hold 0 and odd ones 1, so neighbouring flags always differ and a reader shifted
  // by one byte gets every flag wrong.
  for (int k = 88; k <= 102; ++k) h.u8(k % 2);  // Loop .. HideBehaviorTab alternate
  h.u8(0);
  h.i32(9);
  h.raw(".tiff");  // BackgroundExt: five characters, no NUL
  h.zeros(51);
  // Guards the hand-written header itself, since one missing byte would shift the fields found by
  // counting back from the end.
  EXPECT_EQ(h.s.size(), 164u);
  return b.s + h.s + "Pavonetrix";
}

TEST(ShowPackageReader, ReadsEveryFieldOfAHandLaidPackage) {
  const fs::path path = scratchDir() / "hand.scr";
  const std::string bytes = handLaidShow();
  writeAll(path, bytes);
  auto r = readShowPackage(path, false);
  ASSERT_TRUE(r.ok()) << r.error();
  const ShowPackage& p = r.value();
  const PackageHeader& h = p.Header;
  EXPECT_EQ(p.DataStart, 6);
  // The length reported is that of the file actually read.
  EXPECT_EQ(h.FileLength, static_cast<int32_t>(bytes.size()));  // not the stored 12345
  EXPECT_EQ(h.ItemCount, 1);
  EXPECT_EQ(h.MelodyCount, 1);
  EXPECT_EQ(h.MaskCount, 1);
  EXPECT_EQ(h.Seconds, 11);
  EXPECT_EQ(h.DisplayOrder, 2);
  EXPECT_EQ(h.ItemAreaSize, 577);
  EXPECT_EQ(h.MaskAreaSize, 16);
  EXPECT_EQ(h.PreviewSize, 4);
  EXPECT_EQ(h.MusicAreaSize, 576);
  EXPECT_EQ(h.BannerSize, 2);
  EXPECT_EQ(h.LeadSize, 3);
  EXPECT_EQ(h.BackColor, 0x000000FFu);
  EXPECT_EQ(h.BackColor2, 0x00FF0000u);
  EXPECT_EQ(h.GradientStyle, 8);
  EXPECT_EQ(h.BackgroundImageMode, 1);
  EXPECT_TRUE(h.RandomColors);
  EXPECT_FALSE(h.RandomGradient);
  EXPECT_TRUE(h.RepaintBackground);
  EXPECT_EQ(h.Stretch, 3);
  // Listed in file order starting at offset 88, so that index k stands for byte 88 + k; a new flag
  // has to keep this order.
  const bool flags[] = {h.Loop,           h.Mute,          h.ShuffleMelody,  h.DesktopStart,
                        h.OpeningItem,    h.PlayOneRandom, h.ExitMouseMove,  h.ExitMouseButton,
                        h.ExitKeyboard,   h.ExitESC,       h.HideGeneralTab, h.HidePositionTab,
                        h.HideEffectsTab, h.HideSoundTab,  h.HideBehaviorTab};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(flags[k], (88 + k) % 2 == 1) << "flag at " << 88 + k;
  EXPECT_EQ(h.EffectSpeed, 9);
  EXPECT_EQ(h.BackgroundExt, ".tiff");

  // Each start is the previous one plus that block's size: 6 + 3 = 9, 9 + 4 = 13, 13 + 2 = 15, 15
  // + 577 = 592 and 592 + 16 = 608. The empty background takes no room, so the music area also
  // starts at 608, and 608 + 576 = 1184 is where the texts begin.
  EXPECT_EQ(p.leadStart(), 6);
  EXPECT_EQ(p.previewStart(), 9);
  EXPECT_EQ(p.bannerStart(), 13);
  EXPECT_EQ(p.itemAreaStart(), 15);
  EXPECT_EQ(p.maskAreaStart(), 592);
  EXPECT_EQ(p.backgroundStart(), 608);
  EXPECT_EQ(p.musicAreaStart(), 608);
  EXPECT_EQ(p.ExtraDataStart, 1184);

  EXPECT_EQ(p.Title(), "Title!");
  EXPECT_EQ(p.AboutText(), "");
  EXPECT_EQ(p.Website(), "https://example.org/");
  EXPECT_EQ(p.F1link(), "");
  EXPECT_EQ(p.Exitlink(), "https://exit.example/");
  EXPECT_EQ(p.Bannerlink(), "");
  EXPECT_EQ(p.Readme(), std::string(65535, 'r'));
  EXPECT_EQ(p.Effect(), std::string("\x01\x74", 2));

  ASSERT_EQ(p.Items.size(), 1u);
  const SlideRecord& s = p.Items[0];
  EXPECT_EQ(s.Start, 581);
  EXPECT_EQ(s.Size, 5);
  EXPECT_EQ(s.CompressedSize, 0);
  EXPECT_EQ(s.Ext, ".MPEG");
  EXPECT_TRUE(isVideoExtension(s.Ext));
  EXPECT_EQ(s.CaptionPosition, 4);
  EXPECT_EQ(s.CaptionColor, 0x00112233u);
  EXPECT_EQ(s.CaptionMargin, 12);
  EXPECT_EQ(s.CaptionBackColor, 0x00445566u);
  EXPECT_EQ(s.CaptionFont, "Arial");
  // The style bits 2 and 4 are kept combined as 6.
  EXPECT_EQ(s.CaptionStyle, 6);
  EXPECT_EQ(s.CaptionSize, 18);
  EXPECT_EQ(s.CaptionText, "Hello caption");
  EXPECT_EQ(s.CaptionTransparent, 1);
  EXPECT_EQ(s.CaptionAntialias, 0);
  EXPECT_EQ(s.CaptionShadow, 1);
  EXPECT_EQ(s.ItemSeconds, 9);
  EXPECT_EQ(s.ItemStretch, 3);
  EXPECT_EQ(s.MaskIndex, 0);
  ASSERT_EQ(p.Masks.size(), 1u);
  EXPECT_EQ(p.Masks[0].Format, 7);  // neither BMP nor PNG: read as GIF by the player
  ASSERT_EQ(p.Melodies.size(), 1u);
  EXPECT_EQ(p.Melodies[0].Ext, ".mid");

  // Blobs: items and masks from DataStart, melodies from block 7.
  const fs::path out = scratchDir() / "blob";
  // The item's bytes lie at 6 + 581 = 587, and the mask names the same place. The melody's lie at
  // 608 + 572 = 1180; counted from DataStart they would be looked for at 578, inside the item
  // record.
  ASSERT_TRUE(extractBlob(path, out, p.itemBlob(0).value()).ok());
  EXPECT_EQ(readAll(out), "hello");
  ASSERT_TRUE(extractBlob(path, out, p.maskBlob(0).value()).ok());
  EXPECT_EQ(readAll(out), "hello");
  ASSERT_TRUE(extractBlob(path, out, p.melodyBlob(0).value()).ok());
  EXPECT_EQ(readAll(out), "tune");
  ASSERT_TRUE(extractBlob(path, out, p.previewBlob().value()).ok());
  EXPECT_EQ(readAll(out), "BMpv");
  // A background of size zero yields a failed result, not an empty blob.
  EXPECT_FALSE(p.backgroundBlob().ok());

  auto settings = readShowPackage(path, true);
  ASSERT_TRUE(settings.ok()) << settings.error();
  // The settings-only read leaves out the item records but still delivers the texts.
  EXPECT_TRUE(settings->Items.empty());
  EXPECT_EQ(settings->Title(), "Title!");
}

TEST(ShowPackageReader, WriterOutputReadsBackFieldForField) {
  PackageWriter w = sampleWriter();
  PackageHeader& h = w.Header;
  h.Seconds = 13;
  h.DisplayOrder = 1;
  h.BackColor = 0x00ABCDEF;
  h.BackColor2 = 0x00010203;
  h.GradientStyle = 5;
  h.BackgroundImageMode = 2;
  h.RandomGradient = true;
  h.Stretch = 2;
  h.Mute = true;
  h.OpeningItem = true;
  h.ExitESC = true;
  h.HideSoundTab = true;
  h.EffectSpeed = 10;
  // Every text gets different content, so a swapped or skipped index shows up when the whole array
  // is compared. Index 1 is then replaced with bytes that are not plain text.
  for (int i = 0; i < kExtraTextCount; ++i)
    w.Texts[static_cast<size_t>(i)] = std::string("text ").append(std::to_string(i));
  // The explicit length of 4 keeps the embedded NUL; built from the bare literal, the string would
  // end after two bytes.
  w.Texts[1] = std::string("\xe9\xff\x00z", 4);  // 8-bit, NUL included
  SlideRecord& r = w.Items[0].Record;
  r.CaptionPosition = 2;
  r.CaptionColor = 0x00FF00FF;
  r.CaptionMargin = 33;
  r.CaptionBackColor = 7;
  r.CaptionFont = "Verdana";
  r.CaptionStyle = 15;
  r.CaptionSize = 40;
  // Fills the caption field to its last byte, leaving no padding to mark the end.
  r.CaptionText = std::string(251, 'c');
  r.CaptionTransparent = 1;
  r.CaptionAntialias = 1;
  r.CaptionShadow = 1;
  r.ItemSeconds = 12;
  r.ItemStretch = 0;
  r.MaskIndex = 0;
  w.Lead = "lead";
  w.Banner = "banner!";
  const fs::path path = scratchDir() / "round.scr";
  ASSERT_TRUE(w.write(path,
                      [] {
                        // The lambda runs on the spot, because the player file must exist before
                        // write can put the package behind it.
                        const fs::path player = scratchDir() / "player";
                        writeAll(player, fakePlayer());
                        return player;
                      }())
                  .ok());

  auto read = readShowPackage(path, false);
  ASSERT_TRUE(read.ok()) << read.error();
  const ShowPackage& p = read.value();
  // The package data begins right where the player's bytes stop.
  EXPECT_EQ(p.DataStart, static_cast<int64_t>(fakePlayer().size()));
  EXPECT_EQ(p.Header.FileLength, static_cast<int32_t>(fs::file_size(path)));
  const PackageHeader& g = p.Header;
  EXPECT_EQ(g.Seconds, 13);
  EXPECT_EQ(g.DisplayOrder, 1);
  EXPECT_EQ(g.BackColor, 0x00ABCDEFu);
  EXPECT_EQ(g.BackColor2, 0x00010203u);
  EXPECT_EQ(g.GradientStyle, 5);
  EXPECT_EQ(g.BackgroundImageMode, 2);
  EXPECT_TRUE(g.RandomGradient);
  EXPECT_FALSE(g.RandomColors);
  EXPECT_EQ(g.Stretch, 2);
  EXPECT_TRUE(g.Mute);
  EXPECT_TRUE(g.OpeningItem);
  EXPECT_TRUE(g.ExitESC);
  EXPECT_TRUE(g.HideSoundTab);
  EXPECT_FALSE(g.HideGeneralTab);
  EXPECT_EQ(g.EffectSpeed, 10);
  EXPECT_TRUE(g.PlayOneRandom);
  EXPECT_EQ(g.ItemCount, 2);
  EXPECT_EQ(g.MaskCount, 1);
  EXPECT_EQ(g.MelodyCount, 2);
  EXPECT_EQ(g.LeadSize, 4);
  EXPECT_EQ(g.BannerSize, 7);
  EXPECT_EQ(g.PreviewSize, static_cast<int32_t>(w.Preview.size()));
  EXPECT_EQ(g.BackgroundFullSize, static_cast<int32_t>(w.Background.size()));
  EXPECT_EQ(g.BackgroundExt, ".bmp");
  EXPECT_EQ(p.Texts, w.Texts);

  const SlideRecord& s = p.Items[0];
  EXPECT_EQ(s.Ext, ".jpg");
  EXPECT_EQ(s.CaptionPosition, 2);
  EXPECT_EQ(s.CaptionColor, 0x00FF00FFu);
  EXPECT_EQ(s.CaptionMargin, 33);
  EXPECT_EQ(s.CaptionBackColor, 7u);
  EXPECT_EQ(s.CaptionFont, "Verdana");
  EXPECT_EQ(s.CaptionStyle, 15);
  EXPECT_EQ(s.CaptionSize, 40);
  EXPECT_EQ(s.CaptionText, std::string(251, 'c'));
  EXPECT_EQ(s.CaptionTransparent, 1);
  EXPECT_EQ(s.CaptionAntialias, 1);
  EXPECT_EQ(s.CaptionShadow, 1);
  EXPECT_EQ(s.ItemSeconds, 12);
  EXPECT_EQ(s.ItemStretch, 0);
  EXPECT_EQ(s.MaskIndex, 0);
  // A CompressedSize above zero marks a blob stored compressed, while 0, as on the second item,
  // means its bytes are stored plain.
  EXPECT_GT(s.CompressedSize, 0);
  EXPECT_EQ(p.Items[1].CompressedSize, 0);
  EXPECT_EQ(p.Items[1].ItemStretch, -1);
  EXPECT_EQ(p.Items[1].MaskIndex, -1);
  EXPECT_EQ(p.Masks[0].Format, 1);
  EXPECT_EQ(p.Melodies[0].Ext, ".mp3");
  EXPECT_EQ(p.Melodies[1].Ext, ".wav");

  // Every blob comes back as it went in.
  const fs::path out = scratchDir() / "blob";
  // A failed ASSERT leaves only this lambda, so the calls after it still run. They all extract to
  // the same path, so each one must fully replace the previous content, including when the new
  // blob is shorter.
  auto same = [&](const Result<BlobRef>& blob, const std::string& expected) {
    ASSERT_TRUE(blob.ok()) << blob.error();
    ASSERT_TRUE(extractBlob(path, out, blob.value()).ok());
    EXPECT_EQ(readAll(out), expected);
  };
  same(p.itemBlob(0), w.Items[0].Data);
  same(p.itemBlob(1), w.Items[1].Data);
  same(p.maskBlob(0), w.Masks[0].Data);
  same(p.melodyBlob(0), w.Melodies[0].Data);
  same(p.melodyBlob(1), w.Melodies[1].Data);
  same(p.backgroundBlob(), w.Background);
  same(p.previewBlob(), w.Preview);

  // A copy under another name, with the stored length now wrong, reads the same.
  const fs::path copy = scratchDir() / "renamed copy.scr";
  fs::copy_file(path, copy);
  auto again = readShowPackage(copy, false);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->DataStart, p.DataStart);
  EXPECT_EQ(again->Items.size(), 2u);
}

TEST(ShowPackageReader, MarkIsComparedCaseSensitively) {
  std::string bytes = buildShow(sampleWriter());
  const fs::path path = scratchDir() / "mark.scr";
  // The mark is the last ten bytes of the file. The replacement has the same length, so no offset
  // moves and letter case is the only difference.
  bytes.replace(bytes.size() - 10, 10, "PAVONETRIX");
  writeAll(path, bytes);
  EXPECT_FALSE(readShowPackage(path, true).ok());
  bytes.replace(bytes.size() - 10, 10, "Pavonetrix");
  writeAll(path, bytes);
  EXPECT_TRUE(readShowPackage(path, true).ok());
}

TEST(ShowPackageReader, BarePlayerAndMissingFileFail) {
  const fs::path path = scratchDir() / "bare";
  writeAll(path, fakePlayer());
  auto r = readShowPackage(path, false);
  ASSERT_FALSE(r.ok());
  // The message must name the mark, which shows the load stopped for that reason and not at some
  // later check.
  EXPECT_NE(r.error().find("mark"), std::string::npos);
  EXPECT_FALSE(readShowPackage(scratchDir() / "absent", false).ok());
}

TEST(ShowPackageReader, PlayOneRandomKeepsOneChosenMelody) {
  const fs::path path = scratchDir() / "melodies.scr";
  PackageWriter w = sampleWriter();
  // With the sample's two melodies this makes three, so index 2 is the last valid choice.
  w.Melodies.push_back({".ogg", "third", false});
  writeAll(path, buildShow(w));
  auto p = readShowPackage(path, false).value();
  int asked = 0;
  // The callback receives the number of melodies and returns a zero-based index: asked with 3 and
  // answering 2, it keeps ".ogg". The header's count must drop to 1 together with the list.
  keepOneRandomMelody(p, p.Header.PlayOneRandom, [&](int n) {
    asked = n;
    return 2;
  });
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(p.Melodies.size(), 1u);
  EXPECT_EQ(p.Header.MelodyCount, 1);
  EXPECT_EQ(p.Melodies[0].Ext, ".ogg");
  // The kept record still carries its original Start, so its blob can be read from the unchanged
  // file even though it is now at index 0.
  ASSERT_TRUE(extractBlob(path, scratchDir() / "m", p.melodyBlob(0).value()).ok());

  // A single melody: nothing is drawn and nothing changes.
  w.Melodies.resize(1);
  writeAll(path, buildShow(w));
  auto one = readShowPackage(path, false).value();
  bool drawn = false;
  keepOneRandomMelody(one, one.Header.PlayOneRandom, [&](int) {
    drawn = true;
    return 0;
  });
  EXPECT_FALSE(drawn);
  EXPECT_EQ(one.Melodies.size(), 1u);

  // Without PlayOneRandom every melody stays.
  w = sampleWriter();
  w.Header.PlayOneRandom = false;
  writeAll(path, buildShow(w));
  auto all = readShowPackage(path, false).value();
  // The callback would pick index 1, so both melodies surviving shows that the flag is checked
  // first.
  keepOneRandomMelody(all, all.Header.PlayOneRandom, [](int) { return 1; });
  EXPECT_EQ(all.Melodies.size(), 2u);
}

TEST(ShowPackageReader, ExtensionsAreReducedToLettersAndDigits) {
  // Everything except ASCII letters and digits is dropped and one leading dot is put back, so
  // "../x" becomes ".x" and no slash can turn an extension into a path. When nothing is left the
  // result is empty, without a lone dot.
  const std::pair<std::string, std::string> cases[] = {
      {".jpg", ".jpg"}, {".MPEG", ".MPEG"}, {"../x", ".x"}, {"/etc", ".etc"},
      {".a b", ".ab"},  {"", ""},           {"...", ""},    {std::string(".\xe9p", 3), ".p"}};
  for (const auto& [raw, safe] : cases) EXPECT_EQ(safeExtension(raw), safe) << raw;
}

TEST(ShowPackageReader, ClassicAndPhoneClipsAreVideoItemsInAnyCase) {
  for (const char* ext : {".avi", ".Mpg", ".MPEG", ".mp4", ".M4V", ".mov", ".webm", ".MKV"})
    EXPECT_TRUE(isVideoExtension(ext)) << ext;
  // The whole extension has to match, dot included: a shortened ".mp", a longer ".mp44", a missing
  // dot and a trailing space are all turned down.
  for (const char* ext : {".jpg", ".mp3", ".mp", ".mp44", "mp4", ".webm ", "", ".gif", ".wav"})
    EXPECT_FALSE(isVideoExtension(ext)) << ext;
}

}  // namespace
}  // namespace show::test
