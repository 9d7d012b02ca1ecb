// showtool info SHOW [--json]: what the package at the end of SHOW holds.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Command.h"
#include "tools/showkit/Latin1.h"
#include "package/ShowPackage.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {
namespace {

using nlohmann::ordered_json;

const char kHelp[] =
    "usage: showtool info SHOW [--json]\n"
    "\n"
    "Prints the package header, the sixteen texts, the item, mask and melody records and\n"
    "DataStart of SHOW. With --json, one JSON object with the keys \"header\", \"texts\",\n"
    "\"items\", \"masks\", \"melodies\" and \"DataStart\", every field under its name; the\n"
    "8-bit texts are decoded as Latin-1. Exits 1, with the reason on standard error, when\n"
    "SHOW holds no readable package.\n";

const char* const kTextNames[show::kExtraTextCount] = {
    "Title", "AboutText", "Website", nullptr,    nullptr,      nullptr, nullptr,  nullptr,
    nullptr, nullptr,     "F1link",  "Exitlink", "Bannerlink", nullptr, "Readme", "Effect"};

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
    if (kTextNames[i]) texts[kTextNames[i]] = text;
    all.push_back(text);
  }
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
  std::string s;
  for (unsigned char c : effect) {
    if (!s.empty()) s += ',';
    s += std::to_string(c);
  }
  return s.empty() ? "(none)" : s;
}

void printText(const show::ShowPackage& p) {
  const ordered_json j = toJson(p);
  std::printf("DataStart: %lld (file length %lld)\n", static_cast<long long>(p.DataStart),
              static_cast<long long>(p.FileLength));
  std::printf("\nheader:\n");
  for (const auto& [key, v] : j["header"].items()) std::printf("  %-20s %s\n", key.c_str(), v.dump().c_str());
  std::printf("\ntexts:\n");
  for (int i = 0; i < show::kExtraTextCount; ++i) {
    const std::string& t = p.Texts[static_cast<size_t>(i)];
    const std::string name = kTextNames[i] ? kTextNames[i] : "(text " + std::to_string(i + 1) + ")";
    const std::string shown = i == 15 ? effectList(t) : ordered_json(latin1ToUtf8(t)).dump();
    std::printf("  %-12s %s\n", name.c_str(), shown.c_str());
  }
  std::printf("\nitems: %zu\n", p.Items.size());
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
  if (asJson)
    std::printf("%s\n", toJson(package.value()).dump(2).c_str());
  else
    printText(package.value());
  return 0;
}

ShowtoolCommand reg("info", "print the header, texts and records of a show", run);

}  // namespace
}  // namespace showtool
