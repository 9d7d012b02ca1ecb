// showtool info SHOW [--json]: what the package at the end of SHOW holds.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Command.h"
#include "base/VideoExtension.h"
#include "tools/showkit/Latin1.h"
#include "package/ShowPackage.h"
#include "tools/showkit/PackCheck.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {
namespace {

using nlohmann::ordered_json;

// Reads a package and prints it either as one JSON object or as a summary in words followed by the
// single fields. toJson feeds both forms: --json dumps its result whole, while printText takes the
// header and record rows from it, so a field added to headerJson or itemJson shows up in both. The
// 8-bit texts go through latin1ToUtf8 before they enter JSON, because the library's dump throws on
// invalid UTF-8.
const char kHelp[] =
    "usage: showtool info SHOW [--json]\n"
    "\n"
    "Prints what SHOW holds and how it plays (its title, items by the names showtool\n"
    "extract gives them, melodies, display time, order, effects, exit rules), then the\n"
    "package header, the sixteen texts, the item, mask and melody records and DataStart.\n"
    "With --json, one JSON object with the keys \"header\", \"texts\",\n"
    "\"items\", \"masks\", \"melodies\" and \"DataStart\", every field under its name; the\n"
    "8-bit texts are decoded as Latin-1. Exits 1, with the reason on standard error, when\n"
    "SHOW holds no readable package.\n";

// Indexed by the position of a text in the package, so the order must not change: F1link is slot
// 10, Effect slot 15. A null entry marks a text without a name, which callers have to check for.
const char* const kTextNames[show::kExtraTextCount] = {
    "Title", "AboutText", "Website", nullptr,    nullptr,      nullptr, nullptr,  nullptr,
    nullptr, nullptr,     "F1link",  "Exitlink", "Bannerlink", nullptr, "Readme", "Effect"};

// ordered_json keeps insertion order, so the order of the lines here is the order of the output.
// The library builds an object, not an array, because each element is a pair that starts with a
// string.
ordered_json headerJson(const show::PackageHeader& h) {
  return ordered_json{{"DataSize", h.DataSize},
                      {"FileLength", h.FileLength},
                      {"ItemCount", h.ItemCount},
                      {"MelodyCount", h.MelodyCount},
                      {"MaskCount", h.MaskCount},
                      {"Seconds", h.Seconds},
                      {"DisplayOrder", h.DisplayOrder},
                      {"ItemAreaSize", h.ItemAreaSize},
                      {"BackgroundSize", h.BackgroundSize},
                      {"BackgroundFullSize", h.BackgroundFullSize},
                      {"MaskAreaSize", h.MaskAreaSize},
                      {"PreviewSize", h.PreviewSize},
                      {"MusicAreaSize", h.MusicAreaSize},
                      {"FollowsUserPhotos", show::followsUserPhotos(h)},
                      {"BannerSize", h.BannerSize},
                      {"LeadSize", h.LeadSize},
                      {"BackColor", h.BackColor},
                      {"BackColor2", h.BackColor2},
                      {"GradientStyle", h.GradientStyle},
                      {"BackgroundImageMode", h.BackgroundImageMode},
                      {"RandomColors", h.RandomColors},
                      {"RandomGradient", h.RandomGradient},
                      {"RepaintBackground", h.RepaintBackground},
                      {"Stretch", h.Stretch},
                      {"Loop", h.Loop},
                      {"Mute", h.Mute},
                      {"ShuffleMelody", h.ShuffleMelody},
                      {"DesktopStart", h.DesktopStart},
                      {"OpeningItem", h.OpeningItem},
                      {"PlayOneRandom", h.PlayOneRandom},
                      {"ExitMouseMove", h.ExitMouseMove},
                      {"ExitMouseButton", h.ExitMouseButton},
                      {"ExitKeyboard", h.ExitKeyboard},
                      {"ExitESC", h.ExitESC},
                      {"HideGeneralTab", h.HideGeneralTab},
                      {"HidePositionTab", h.HidePositionTab},
                      {"HideEffectsTab", h.HideEffectsTab},
                      {"HideSoundTab", h.HideSoundTab},
                      {"HideBehaviorTab", h.HideBehaviorTab},
                      {"EffectSpeed", h.EffectSpeed},
                      {"BackgroundExt", latin1ToUtf8(h.BackgroundExt)}};
}

// Numbers are passed on as stored, including values that mean "not set" to the summary, such as a
// negative MaskIndex or an ItemSeconds of 0.
ordered_json itemJson(const show::SlideRecord& r) {
  return ordered_json{{"Start", r.Start},
                      {"Size", r.Size},
                      {"CompressedSize", r.CompressedSize},
                      {"Ext", latin1ToUtf8(r.Ext)},
                      {"CaptionPosition", r.CaptionPosition},
                      {"CaptionColor", r.CaptionColor},
                      {"CaptionMargin", r.CaptionMargin},
                      {"CaptionBackColor", r.CaptionBackColor},
                      {"CaptionFont", latin1ToUtf8(r.CaptionFont)},
                      {"CaptionStyle", r.CaptionStyle},
                      {"CaptionSize", r.CaptionSize},
                      {"CaptionText", latin1ToUtf8(r.CaptionText)},
                      {"CaptionTransparent", r.CaptionTransparent},
                      {"CaptionAntialias", r.CaptionAntialias},
                      {"CaptionShadow", r.CaptionShadow},
                      {"ItemSeconds", r.ItemSeconds},
                      {"ItemStretch", r.ItemStretch},
                      {"MaskIndex", r.MaskIndex}};
}

ordered_json toJson(const show::ShowPackage& p) {
  ordered_json texts = ordered_json::object();
  ordered_json all = ordered_json::array();
  for (int i = 0; i < show::kExtraTextCount; ++i) {
    const std::string text = latin1ToUtf8(p.Texts[static_cast<size_t>(i)]);
    // A named text appears twice, under its name and in "all"; an unnamed one is found only in
    // "all", where its index is its slot, so the fourth text is all[3].
    if (kTextNames[i]) texts[kTextNames[i]] = text;
    all.push_back(text);
  }
  // Added after the loop, so that it comes behind the named texts in the output.
  texts["all"] = all;
  ordered_json items = ordered_json::array(), masks = ordered_json::array(), melodies = ordered_json::array();
  for (const auto& r : p.Items) items.push_back(itemJson(r));
  for (const auto& r : p.Masks)
    masks.push_back(
        {{"Start", r.Start}, {"Size", r.Size}, {"CompressedSize", r.CompressedSize}, {"Format", r.Format}});
  for (const auto& r : p.Melodies)
    melodies.push_back({{"Start", r.Start},
                        {"Size", r.Size},
                        {"CompressedSize", r.CompressedSize},
                        {"Ext", latin1ToUtf8(r.Ext)}});
  return ordered_json{
      {"header", headerJson(p.Header)}, {"texts", texts},          {"items", items}, {"masks", masks},
      {"melodies", melodies},           {"DataStart", p.DataStart}};
}

// The Effect text is a list of numbers, not something to print.
std::string effectList(const std::string& effect) {
  // Each byte is one effect number: the bytes 1, 5 and 116 give "1,5,116". Reading them as
  // unsigned char keeps values from 128 up from turning negative.
  std::string s;
  for (unsigned char c : effect) {
    if (!s.empty()) s += ',';
    s += std::to_string(c);
  }
  return s.empty() ? "(none)" : s;
}

std::string onOff(bool on, const char* yes, const char* no) {
  return on ? yes : no;
}

// What a user wants to know first: the show as it plays, in words.
void printSummary(const show::ShowPackage& p, const std::string& path) {
  const show::PackageHeader& h = p.Header;
  std::printf("%s\n", path.c_str());
  // Dumping the text as a JSON string puts it in quotes and escapes line breaks and control
  // characters, so it stays on one line.
  std::printf("  title      %s\n", ordered_json(latin1ToUtf8(p.Title())).dump().c_str());
  if (!p.AboutText().empty())
    std::printf("  about      %s\n", ordered_json(latin1ToUtf8(p.AboutText())).dump().c_str());
  if (!p.Website().empty()) std::printf("  website    %s\n", latin1ToUtf8(p.Website()).c_str());
  size_t clips = 0;
  // Only the extension tells a clip from a picture, and whatever is not a clip counts as a
  // picture: 10 items with 3 clips are shown as 7 pictures and 3 clips.
  for (const auto& r : p.Items) clips += show::isVideoExtension(r.Ext) ? 1 : 0;
  // The strings returned by counted are temporaries, which live until the end of the full printf
  // statement, so their c_str pointers are valid here.
  std::printf(
      "  holds      %s (%s, %s), %s, %s%s%s\n", counted(p.Items.size(), "item", "items").c_str(),
      counted(p.Items.size() - clips, "picture", "pictures").c_str(), counted(clips, "clip", "clips").c_str(),
      counted(p.Melodies.size(), "melody", "melodies").c_str(),
      counted(p.Masks.size(), "mask", "masks").c_str(), h.BackgroundSize > 0 ? ", a background picture" : "",
      h.PreviewSize > 0 ? ", a preview picture" : ", no preview picture");
  static const char* const kOrders[] = {"in order", "at random", "mixed"};
  static const char* const kSizes[] = {"fitted to the screen", "stretched to the screen", "centred",
                                       "sized at random"};
  // The last slot is the Effect text, whose length is the number of effects listed.
  const std::string& effect = p.Texts[show::kExtraTextCount - 1];
  // DisplayOrder and Stretch come from the file, so each is range-checked before it indexes its
  // table: DisplayOrder 1 prints "at random", 3 prints "in an unknown order". "every effect" is
  // decided by the length of 116 alone, not by the bytes.
  std::printf("  plays      %d s a picture, %s, pictures %s, transitions at speed %d of 10, %s\n", h.Seconds,
              h.DisplayOrder >= 0 && h.DisplayOrder <= 2 ? kOrders[h.DisplayOrder] : "in an unknown order",
              h.Stretch >= 0 && h.Stretch <= 3 ? kSizes[h.Stretch] : "of an unknown size", h.EffectSpeed,
              effect.size() == 116 ? "every effect" : counted(effect.size(), "effect", "effects").c_str());
  std::printf("  melodies   %s, %s; the show %s\n", onOff(h.Mute, "muted", "sound on").c_str(),
              onOff(h.ShuffleMelody, "shuffled", "in order").c_str(),
              onOff(h.Loop, "starts again after the last item", "ends after the last item").c_str());
  // Collected first and joined afterwards, so that an empty list can get its own wording.
  std::vector<std::string> exits;
  if (h.ExitMouseMove) exits.push_back("mouse move");
  if (h.ExitMouseButton) exits.push_back("click");
  if (h.ExitKeyboard) exits.push_back("key");
  if (h.ExitESC) exits.push_back("Escape");
  std::printf("  ends on    %s\n",
              exits.empty() ? "(nothing but closing the window)" : nameList(exits).c_str());
  if (show::followsUserPhotos(h))
    std::printf("  follows    the user's photo folders, until its options name others\n");
  // Names in a column of their own, as extract writes them.
  auto named = [](const char* kind, size_t i, const std::string& ext) {
    char name[32];
    // Uses the same pattern and the same safeExtension call as extract does for its file names; a
    // change to either has to be made in both.
    std::snprintf(name, sizeof name, "%s-%03zu", kind, i);
    std::string line = name + show::safeExtension(ext);
    // Pads to 16 characters but adds at least one space, so a long extension never touches the
    // next column: 12 characters become 16, while 18 become 19.
    line.resize(std::max<size_t>(line.size() + 1, 16), ' ');
    return line;
  };
  std::printf("\nitems (named as showtool extract writes them):\n");
  for (size_t i = 0; i < p.Items.size(); ++i) {
    const show::SlideRecord& r = p.Items[i];
    std::string line = named("item", i, r.Ext);
    // Both words are padded to nine characters to line up the sizes behind them.
    line += show::isVideoExtension(r.Ext) ? "clip     " : "picture  ";
    line += readableBytes(r.Size);
    // Seconds are shown only when the item has a positive time of its own.
    if (r.ItemSeconds > 0) line += ", " + std::to_string(r.ItemSeconds) + " s";
    // The index counts from 0 like the extracted names, so "mask 2" is the file starting with
    // mask-002. A negative index means no mask.
    if (r.MaskIndex >= 0) line += ", mask " + std::to_string(r.MaskIndex);
    if (!r.CaptionText.empty()) line += ", caption " + ordered_json(latin1ToUtf8(r.CaptionText)).dump();
    std::printf("  %s\n", line.c_str());
  }
  for (size_t i = 0; i < p.Melodies.size(); ++i)
    std::printf("  %smelody   %s\n", named("melody", i, p.Melodies[i].Ext).c_str(),
                readableBytes(p.Melodies[i].Size).c_str());
}

void printText(const show::ShowPackage& p) {
  // Built once and const. Since operator[] on a const JSON object can't add a missing key, the
  // keys used below must be ones that toJson writes.
  const ordered_json j = toJson(p);
  std::printf("\nfields (as showtool info --json prints them)\n");
  std::printf("DataStart: %lld (file length %lld)\n", static_cast<long long>(p.DataStart),
              static_cast<long long>(p.FileLength));
  std::printf("\nheader:\n");
  for (const auto& [key, v] : j["header"].items()) std::printf("  %-20s %s\n", key.c_str(), v.dump().c_str());
  std::printf("\ntexts:\n");
  for (int i = 0; i < show::kExtraTextCount; ++i) {
    const std::string& t = p.Texts[static_cast<size_t>(i)];
    // Unnamed texts are labelled counting from 1, so slot 3 appears as "(text 4)".
    const std::string name = kTextNames[i] ? kTextNames[i] : "(text " + std::to_string(i + 1) + ")";
    // Slot 15 holds effect numbers as bytes, so it is listed as numbers here, whereas the JSON
    // form gives it as decoded text like the others.
    const std::string shown = i == 15 ? effectList(t) : ordered_json(latin1ToUtf8(t)).dump();
    std::printf("  %-12s %s\n", name.c_str(), shown.c_str());
  }
  std::printf("\nitems: %zu\n", p.Items.size());
  // The JSON arrays are filled in record order, so the same index reaches the same record in both.
  for (size_t i = 0; i < p.Items.size(); ++i) std::printf("  [%zu] %s\n", i, j["items"][i].dump().c_str());
  std::printf("masks: %zu\n", p.Masks.size());
  for (size_t i = 0; i < p.Masks.size(); ++i) std::printf("  [%zu] %s\n", i, j["masks"][i].dump().c_str());
  std::printf("melodies: %zu\n", p.Melodies.size());
  for (size_t i = 0; i < p.Melodies.size(); ++i)
    std::printf("  [%zu] %s\n", i, j["melodies"][i].dump().c_str());
}

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::string path;
  bool asJson = false;
  // Options and path may come in any order. A second path, an empty argument or an unknown option
  // ends with the usage text and status 2; a file whose name starts with a dash has to be given as
  // ./-name.
  for (const std::string& a : args) {
    if (a == "--json")
      asJson = true;
    else if (path.empty() && !a.empty() && a[0] != '-')
      path = a;
    else {
      std::fputs(kHelp, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  auto package = show::readShowPackage(pathFromUtf8(path), false);
  if (!package) {
    std::fprintf(stderr, "showtool info: %s: %s\n", path.c_str(), package.error().c_str());
    return 1;
  }
  // With --json, standard output carries nothing but the object, indented by two spaces, so it can
  // be piped into a parser.
  if (asJson)
    std::printf("%s\n", toJson(package.value()).dump(2).c_str());
  else {
    printSummary(package.value(), path);
    printText(package.value());
  }
  return 0;
}

ShowtoolCommand reg("info", "print the header, texts and records of a show", run);

}  // namespace
}  // namespace showtool
