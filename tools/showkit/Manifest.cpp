/*
 * Turns a JSON manifest into a PackageWriter and a list of warnings. readManifestFile reads the
 * text, readManifestText parses it, and readManifest starts from the default header and hands each
 * top-level key to its reader. Items, masks and melodies get just their source paths here, while
 * the background, preview, banner and lead are loaded at once. Errors travel as exceptions thrown
 * by bad(), so a caller gets a complete Manifest or none; unknown keys are errors too, which
 * brings misspellings to light.
 */
#include "tools/showkit/Manifest.h"

#include <map>
#include <stdexcept>
#include <string>

#include "tools/showkit/Latin1.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using show::PackageWriter;

// Being noreturn lets value-returning functions such as colour() end in a call to it.
[[noreturn]] void bad(const std::string& what) {
  throw std::runtime_error(what);
}

// Bridges show::Result to the exceptions used here.
std::string readFile(const fs::path& path) {
  auto data = show::readWholeFile(path);
  if (!data) bad(data.error());
  return std::move(data.value());
}

// Texts the user reads (the title, captions) are stored as near as Latin-1 allows, and the
// change is said; other texts must fit exactly, as they name fonts, links and extensions.
using Warnings = std::vector<std::string>;

// `key` serves the messages only. The warning quotes the stored text converted back to UTF-8, so
// both versions in it have the same encoding.
std::string ShownText(const json& v, const std::string& key, Warnings& warnings) {
  if (!v.is_string()) bad(key + ": expected a string");
  bool lossy = false;
  std::string s = toLatin1Lossy(v.get<std::string>(), lossy);
  if (lossy)
    warnings.push_back(key + " \"" + v.get<std::string>() +
                       "\" has characters that Latin-1 cannot hold; stored \"" + latin1ToUtf8(s) + "\"");
  return s;
}

// Colours are 0x00BBGGRR numbers as stored, or "#RRGGBB" strings.
uint32_t colour(const json& v, const std::string& key) {
  if (v.is_number_integer()) return static_cast<uint32_t>(v.get<int64_t>());
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // The whole string is checked before stoul runs, so stoul cannot throw here, nor accept a sign
    // or a "0x" prefix.
    if (s.size() == 7 && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      const uint32_t rgb = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
      // Swaps red and blue and leaves green in place: "#FF8000" gives 0x000080FF.
      return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    }
  }
  bad(key + ": a colour is a number (0x00BBGGRR) or \"#RRGGBB\"");
}

// The strict counterpart of ShownText: a character that does not fit is an error instead of a "?".
std::string latin1(const json& v, const std::string& key) {
  if (!v.is_string()) bad(key + ": expected a string");
  auto s = utf8ToLatin1(v.get<std::string>());
  if (!s) bad(key + ": only characters up to U+00FF can be stored");
  return *s;
}

// Booleans are taken because several on/off fields, such as CaptionShadow, are stored as integers:
// true becomes 1. A number written with a fraction, even 3.0, is refused.
int32_t intValue(const json& v, const std::string& key) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (!v.is_number_integer()) bad(key + ": expected an integer");
  return static_cast<int32_t>(v.get<int64_t>());
}

bool boolValue(const json& v, const std::string& key) {
  if (v.is_boolean()) return v.get<bool>();
  return intValue(v, key) != 0;
}

// The dot counts towards the five: ".jpeg" just fits.
std::string extOf(const fs::path& file) {
  std::string ext = file.extension().string();
  if (ext.size() > 5) bad(file.string() + ": extension longer than five characters; give \"Ext\"");
  return ext;
}

// Each map ties a manifest key to the address of its field in `h`, and the map's type decides how
// the value is converted. A plain new field needs one more map line. Fields the manifest does not
// name are not touched, so `h` must hold its defaults before this call.
void readHeader(const json& j, show::PackageHeader& h) {
  std::map<std::string, int32_t*> ints = {{"Seconds", &h.Seconds},
                                          {"DisplayOrder", &h.DisplayOrder},
                                          {"GradientStyle", &h.GradientStyle},
                                          {"BackgroundImageMode", &h.BackgroundImageMode},
                                          {"Stretch", &h.Stretch},
                                          {"EffectSpeed", &h.EffectSpeed}};
  std::map<std::string, uint32_t*> colours = {{"BackColor", &h.BackColor}, {"BackColor2", &h.BackColor2}};
  std::map<std::string, bool*> flags = {{"RandomColors", &h.RandomColors},
                                        {"RandomGradient", &h.RandomGradient},
                                        {"RepaintBackground", &h.RepaintBackground},
                                        {"Loop", &h.Loop},
                                        {"Mute", &h.Mute},
                                        {"ShuffleMelody", &h.ShuffleMelody},
                                        {"DesktopStart", &h.DesktopStart},
                                        {"OpeningItem", &h.OpeningItem},
                                        {"PlayOneRandom", &h.PlayOneRandom},
                                        {"ExitMouseMove", &h.ExitMouseMove},
                                        {"ExitMouseButton", &h.ExitMouseButton},
                                        {"ExitKeyboard", &h.ExitKeyboard},
                                        {"ExitESC", &h.ExitESC},
                                        {"HideGeneralTab", &h.HideGeneralTab},
                                        {"HidePositionTab", &h.HidePositionTab},
                                        {"HideEffectsTab", &h.HideEffectsTab},
                                        {"HideSoundTab", &h.HideSoundTab},
                                        {"HideBehaviorTab", &h.HideBehaviorTab}};
  for (const auto& [key, v] : j.items()) {
    // A flag in the manifest, a mark in the header's reserved field (see kFollowsUserPhotos).
    if (key == "FollowsUserPhotos")
      h.Reserved52 = boolValue(v, key) ? show::kFollowsUserPhotos : 0;
    else if (auto i = ints.find(key); i != ints.end())
      *i->second = intValue(v, key);
    else if (auto c = colours.find(key); c != colours.end())
      *c->second = colour(v, key);
    else if (auto f = flags.find(key); f != flags.end())
      *f->second = boolValue(v, key);
    else
      bad("header: unknown field \"" + key + "\" (counts and sizes are computed)");
  }
}

// Effect: the list of EffectIds, "all", or the text itself.
std::string effectText(const json& v) {
  // A string with one byte per id, from 1 to 116. The word is tested before the general string
  // case, which would otherwise store its three letters as ids 97, 108 and 108.
  if (v.is_string() && v.get<std::string>() == "all") {
    std::string s;
    for (int id = 1; id <= 116; ++id) s += static_cast<char>(id);
    return s;
  }
  // [3, 10] becomes the two bytes 0x03 0x0A.
  if (v.is_array()) {
    std::string s;
    for (const json& id : v) {
      const int32_t n = intValue(id, "Effect");
      if (n < 1 || n > 255) bad("Effect: ids are 1..116");
      s += static_cast<char>(n);
    }
    return s;
  }
  return latin1(v, "Effect");
}

// A text can be addressed by name or by number: "Title" and "Text1" both mean index 0. The JSON
// library walks keys in sorted order, so when both are given "Title" comes later and wins.
void readTexts(const json& j, std::array<std::string, show::kExtraTextCount>& texts, Warnings& warnings) {
  const std::map<std::string, int> named = {{"Title", 0},   {"AboutText", 1}, {"Website", 2},
                                            {"F1link", 10}, {"Exitlink", 11}, {"Bannerlink", 12},
                                            {"Readme", 14}, {"Effect", 15}};
  for (const auto& [key, v] : j.items()) {
    int index = -1;
    if (auto n = named.find(key); n != named.end())
      index = n->second;
    else if (key.rfind("Text", 0) == 0 && key.size() <= 6) {
      // Text1..Text16 address any of the sixteen, the reserved ones included.
      try {
        // "Text16" gives index 15. With no number after "Text", stoi throws and `index` stays -1;
        // "Text0" gives -1 as well, and the range check below reports both.
        index = std::stoi(key.substr(4)) - 1;
      } catch (...) {
      }
    }
    if (index < 0 || index >= show::kExtraTextCount) bad("texts: unknown text \"" + key + "\"");
    // Chosen by index, not by key, so "Text16" is read as an effect list just as "Effect" is, and
    // "Text1" may be stored lossily like "Title".
    texts[static_cast<size_t>(index)] = index == 15  ? effectText(v)
                                        : index <= 1 ? ShownText(v, key, warnings)
                                                     : latin1(v, key);
  }
}

// An entry is a file name or an object with "file" and options.
json entry(const json& v) {
  // After this "a.jpg" and {"file": "a.jpg"} are the same to the readers. Values of other types
  // pass through unchanged for entryFile to refuse.
  return v.is_string() ? json{{"file", v}} : v;
}

// Call this before looking at other fields of the entry: it is the check that `e` is an object.
fs::path entryFile(const json& e, const fs::path& base, const std::string& what) {
  if (!e.is_object() || !e.contains("file") || !e["file"].is_string())
    bad(what + ": each entry needs a \"file\"");
  // An absolute "file" replaces `base` when joined, so it is used as it stands.
  return base / pathFromUtf8(e["file"].get<std::string>());
}

// The entry's own "compress" wins over `fallback`, the setting for the whole manifest.
bool entryCompress(const json& e, bool fallback) {
  return e.contains("compress") ? boolValue(e["compress"], "compress") : fallback;
}

// Fills the record with defaults first, then lets the entry's keys overwrite them, so the
// assignments must stay ahead of the loop. The picture itself is not opened here; `source` keeps
// its path.
PackageWriter::Item readItem(const json& v, const fs::path& base, bool compress, Warnings& warnings) {
  const json e = entry(v);
  PackageWriter::Item item;
  const fs::path file = entryFile(e, base, "items");
  item.source = file;
  item.Compress = entryCompress(e, compress);
  show::SlideRecord& r = item.Record;
  // Defaults for a plain picture: no caption, show time and size from the settings.
  r.Ext = extOf(file);
  r.CaptionPosition = 5;
  r.CaptionColor = 0x00FFFFFF;
  r.CaptionMargin = 10;
  r.CaptionSize = 14;
  r.CaptionTransparent = 1;
  r.CaptionAntialias = 1;
  std::map<std::string, int32_t*> ints = {{"CaptionPosition", &r.CaptionPosition},
                                          {"CaptionMargin", &r.CaptionMargin},
                                          {"CaptionStyle", &r.CaptionStyle},
                                          {"CaptionSize", &r.CaptionSize},
                                          {"CaptionTransparent", &r.CaptionTransparent},
                                          {"CaptionAntialias", &r.CaptionAntialias},
                                          {"CaptionShadow", &r.CaptionShadow},
                                          {"ItemSeconds", &r.ItemSeconds},
                                          {"ItemStretch", &r.ItemStretch},
                                          {"MaskIndex", &r.MaskIndex}};
  for (const auto& [key, val] : e.items()) {
    // Both were dealt with above and must be skipped, or they would be reported as unknown.
    if (key == "file" || key == "compress") continue;
    if (auto i = ints.find(key); i != ints.end())
      *i->second = intValue(val, key);
    else if (key == "CaptionColor")
      r.CaptionColor = colour(val, key);
    else if (key == "CaptionBackColor")
      r.CaptionBackColor = colour(val, key);
    else if (key == "CaptionFont" || key == "CaptionText") {
      std::string s = key == "CaptionText" ? ShownText(val, key, warnings) : latin1(val, key);
      // Measured after conversion, so the limit counts stored bytes: an "é" takes two bytes in the
      // JSON but one here.
      if (s.size() > show::kShortStringMax) bad(key + ": at most 251 characters");
      (key == "CaptionFont" ? r.CaptionFont : r.CaptionText) = s;
    } else if (key == "Ext") {
      r.Ext = latin1(val, key);
      if (r.Ext.size() > 5) bad("Ext: at most five characters");
    } else {
      bad("items: unknown field \"" + key + "\"");
    }
  }
  return item;
}

// The format comes from "Format" when given, whatever the file is called; otherwise from the
// extension.
PackageWriter::Mask readMask(const json& v, const fs::path& base, bool compress) {
  const json e = entry(v);
  PackageWriter::Mask mask;
  const fs::path file = entryFile(e, base, "masks");
  mask.source = file;
  mask.Compress = entryCompress(e, compress);
  if (e.contains("Format")) {
    mask.Format = static_cast<uint8_t>(intValue(e["Format"], "Format"));
  } else {
    std::string ext = file.extension().string();
    // Lower-cased so that "MASK.PNG" is taken as format 1 too.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".bmp")
      mask.Format = 0;
    else if (ext == ".png")
      mask.Format = 1;
    else if (ext == ".gif")
      mask.Format = 2;
    else
      bad(file.string() + ": a mask is a BMP, PNG or GIF file (or give \"Format\")");
  }
  for (const auto& [key, val] : e.items())
    if (key != "file" && key != "compress" && key != "Format") bad("masks: unknown field \"" + key + "\"");
  return mask;
}

PackageWriter::Melody readMelody(const json& v, const fs::path& base, bool compress) {
  const json e = entry(v);
  PackageWriter::Melody melody;
  const fs::path file = entryFile(e, base, "melodies");
  melody.source = file;
  melody.Compress = entryCompress(e, compress);
  // extOf runs only when "Ext" is missing, so a melody file with a longer extension can be packed
  // by giving a short "Ext".
  melody.Ext = e.contains("Ext") ? latin1(e["Ext"], "Ext") : extOf(file);
  if (melody.Ext.size() > 5) bad("Ext: at most five characters");
  for (const auto& [key, val] : e.items())
    if (key != "file" && key != "compress" && key != "Ext") bad("melodies: unknown field \"" + key + "\"");
  return melody;
}

}  // namespace

Manifest readManifest(const json& m, const fs::path& base) {
  if (!m.is_object()) bad("the manifest is a JSON object");
  Manifest result;
  PackageWriter& w = result.writer;
  show::PackageHeader& h = w.Header;
  // Set before any key is read, because readHeader writes just the fields the manifest names.
  h = defaultHeader();

  // Looked up ahead of the loop because the entries need it as their fallback, wherever the key
  // stands. Without it, entries are compressed.
  const bool compress = m.contains("compress") ? boolValue(m["compress"], "compress") : true;
  for (const auto& [key, v] : m.items()) {
    if (key == "header")
      readHeader(v, h);
    else if (key == "texts")
      readTexts(v, w.Texts, result.warnings);
    else if (key == "compress")
      continue;
    else if (key == "items")
      for (const json& e : v) w.Items.push_back(readItem(e, base, compress, result.warnings));
    else if (key == "masks")
      for (const json& e : v) w.Masks.push_back(readMask(e, base, compress));
    else if (key == "melodies")
      for (const json& e : v) w.Melodies.push_back(readMelody(e, base, compress));
    else if (key == "background") {
      // "Ext" is needed when the file's own extension is too long, as for melodies.
      const json e = entry(v);
      const fs::path file = entryFile(e, base, "background");
      w.Background = readFile(file);
      w.BackgroundExt = e.contains("Ext") ? latin1(e["Ext"], "Ext") : extOf(file);
    } else if (key == "preview")
      w.Preview = readFile(entryFile(entry(v), base, "preview"));
    else if (key == "banner")
      w.Banner = readFile(entryFile(entry(v), base, "banner"));
    else if (key == "lead")
      w.Lead = readFile(entryFile(entry(v), base, "lead"));
    else
      bad("unknown manifest key \"" + key + "\"");
  }
  return result;
}

// What a manifest without a "header" gets: five seconds a picture, looping, and any input ends the
// show.
show::PackageHeader defaultHeader() {
  show::PackageHeader h;
  h.Seconds = 5;
  h.GradientStyle = 1;
  h.BackgroundImageMode = 1;
  h.EffectSpeed = 5;
  h.Loop = true;
  h.ExitMouseMove = h.ExitMouseButton = h.ExitKeyboard = h.ExitESC = true;
  return h;
}

// Each character that does not fit becomes one "?", not one per byte: "naïve €5" becomes "naïve
// ?5", where ï turns into the single byte 0xEF and the three bytes of € into one mark.
std::string toLatin1Lossy(const std::string& text, bool& lossy) {
  lossy = false;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length: 110 is two bytes, 1110 three, 11110 four.
    // A stray continuation byte counts as one, so the loop still moves on and writes a "?".
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // substr stops at the end of the text, so a sequence cut short there fails to convert and is
    // marked like the rest.
    auto one = utf8ToLatin1(text.substr(i, len));
    if (one && one->size() == 1) {
      out += *one;
    } else {
      out += '?';
      lossy = true;
    }
    i += len;
  }
  return out;
}

// `name` is used only to say which text failed to parse. Reading the manifest stays outside the
// try block, so its errors do not get that prefix.
Manifest readManifestText(const std::string& text, const std::string& name, const fs::path& base) {
  json m;
  try {
    m = json::parse(text);
  } catch (const json::exception& e) {  // syntax, and numbers too large for a double
    bad(name + ": " + e.what());
  }
  return readManifest(m, base);
}

// File names in the manifest count from the folder it lies in, not from the current one. For a
// bare "show.json" the parent path is empty, and joining to it leaves names relative to the
// current folder, which is the same place.
Manifest readManifestFile(const fs::path& path) {
  auto text = show::readWholeFile(path);
  if (!text) bad(text.error());
  return readManifestText(text.value(), path.string(), path.parent_path());
}

}  // namespace showtool
