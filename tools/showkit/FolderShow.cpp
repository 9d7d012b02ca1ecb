/*
 * Turns a folder into a slide show manifest. scanFolder walks the folder and sorts what it finds
 * into the lists of a FolderScan; scanNotes and folderManifest read that scan, one for messages to
 * the user, the other for the JSON. Paths stay relative to the scanned folder, so the manifest has
 * to be read with that folder as its base.
 */
#include "tools/showkit/FolderShow.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/NaturalOrder.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "tools/showkit/Words.h"

namespace showtool {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Seconds each picture stays: long enough to look at a photo after its transition.
constexpr int kFolderSeconds = 8;

// Said by the About window of a show made from a folder, under its title.
constexpr const char* kFolderAbout = "A slide show of the pictures in a folder, made with showtool.";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Formats that gain nothing from zlib (already compressed): stored plain, which packs a
// large folder many times faster.
bool storedPlain(const fs::path& file) {
  // The listed extensions are the ones worth compressing; an unknown one counts as stored plain.
  const std::string ext = lower(file.extension().string());
  return ext != ".bmp" && ext != ".dib" && ext != ".tif" && ext != ".tiff" && ext != ".wav" && ext != ".ico";
}

}  // namespace

// The dot is part of `ext` and case does not matter: ".MP3" matches, "mp3" does not.
bool isMelodyExtension(const std::string& ext) {
  static const char* const kMelodies[] = {".mp3", ".wav", ".ogg",  ".oga", ".flac",
                                          ".m4a", ".aac", ".opus", ".wma"};
  const std::string e = lower(ext);
  return std::any_of(std::begin(kMelodies), std::end(kMelodies), [&](const char* m) { return e == m; });
}

bool namesInOrder(const std::string& a, const std::string& b) {
  return show::naturalLess(a, b);
}

show::Result<FolderScan> scanFolder(const fs::path& folder, bool recursive) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return show::fail(folder.string() + " is not a folder");
  FolderScan scan;
  std::vector<fs::path> files;
  // A stack of folders still to list, relative to `folder`; the empty path is `folder` itself.
  std::vector<fs::path> pending = {fs::path()};
  while (!pending.empty()) {
    const fs::path rel = pending.back();
    pending.pop_back();
    fs::directory_iterator it(folder / rel, ec), end;
    if (ec) {
      // Failing to list the top folder ends the scan; a sub-folder that fails is noted and the
      // rest goes on.
      if (rel.empty()) return show::fail("cannot list " + folder.string() + ": " + ec.message());
      scan.problems.push_back("cannot list " + (folder / rel).string() + ": " + ec.message());
      continue;
    }
    for (; it != end; it.increment(ec)) {
      const fs::path name = it->path().filename();
      if (name.empty() || name.native()[0] == '.') continue;
      // A code of its own, so that a failed query on one entry does not overwrite `ec`, which the
      // loop's end is checked by.
      std::error_code sec;
      if (it->is_directory(sec)) {
        // A recursive scan does not enter symbolic links to folders, since a link to a parent
        // would make the walk endless.
        if (!recursive)
          scan.folders.push_back(rel / name);
        else if (!it->is_symlink(sec))
          pending.push_back(rel / name);
      } else {
        files.push_back(rel / name);
      }
    }
    // A failed increment turns the iterator into the end iterator, so an error halfway shows up
    // only here; the entries read before it are kept.
    if (ec) scan.problems.push_back("cannot list all of " + (folder / rel).string() + ": " + ec.message());
  }
  // Directory order is unspecified. Sorting before the split below puts items, melodies and
  // ignored files in name order at once, and generic_string compares with "/" on every platform.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return namesInOrder(a.generic_string(), b.generic_string());
  });
  for (const fs::path& f : files) {
    const std::string ext = f.extension().string();
    if (show::isPictureExtension(ext) || show::isVideoExtension(ext))
      scan.items.push_back(f);
    else if (isMelodyExtension(ext))
      scan.melodies.push_back(f);
    else
      scan.ignored.push_back(f);
  }
  return scan;
}

std::vector<std::string> scanNotes(const FolderScan& scan) {
  // Takes its list by value, as the scan is const and its folders are still in listing order.
  auto names = [](std::vector<fs::path> paths) {
    std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
      return namesInOrder(a.generic_string(), b.generic_string());
    });
    std::vector<std::string> list;
    for (const fs::path& p : paths) list.push_back(p.string());
    return list;
  };
  std::vector<std::string> notes;
  if (!scan.ignored.empty())
    notes.push_back("left out " +
                    counted(scan.ignored.size(), "file that is not a picture, clip or melody",
                            "files that are not pictures, clips or melodies") +
                    ": " + nameList(names(scan.ignored), 5));
  if (!scan.folders.empty())
    notes.push_back("left out " + counted(scan.folders.size(), "sub-folder", "sub-folders") + " (" +
                    nameList(names(scan.folders), 5) + "); --recursive takes " +
                    (scan.folders.size() == 1 ? "it" : "them") + " in too");
  return notes;
}

json folderManifest(const FolderScan& scan, const std::string& title) {
  // A bare name falls under the manifest's "compress": false; "a.bmp" becomes {"file": "a.bmp",
  // "compress": true}, which overrides it for that entry.
  auto entry = [](const fs::path& f) {
    if (storedPlain(f)) return json(f.generic_string());
    return json{{"file", f.generic_string()}, {"compress", true}};
  };
  json items = json::array(), melodies = json::array();
  for (const fs::path& f : scan.items) items.push_back(entry(f));
  for (const fs::path& f : scan.melodies) melodies.push_back(entry(f));
  json m = {{"compress", false},
            {"header", {{"Seconds", kFolderSeconds}, {"EffectSpeed", 5}, {"Stretch", 0}, {"Loop", true}}},
            {"texts", {{"Title", title}, {"AboutText", kFolderAbout}, {"Effect", "all"}}},
            {"items", items}};
  if (!melodies.empty()) m["melodies"] = melodies;
  return m;
}

std::string folderTitle(const fs::path& folder) {
  std::error_code ec;
  // Resolves "." and ".." so that the last component is a real name.
  fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) p = folder;
  std::string name = p.filename().string();
  // A path ending in a separator has an empty filename: "pics/" gets "pics" from its parent path.
  // A root folder has no name either way and takes the fixed title.
  if (name.empty()) name = p.parent_path().filename().string();
  return name.empty() ? "Slide Show" : name;
}

}  // namespace showtool
