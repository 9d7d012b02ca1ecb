// showtool init FOLDER [--recursive] [--force]
// Writes FOLDER/show.json: the manifest `showtool pack FOLDER` would use, to edit and re-pack.
#include <cstdio>
#include <fstream>
#include <string>

#include "Command.h"
#include "tools/showkit/FolderShow.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// Scans a folder for pictures, clips and melodies and writes the default manifest for them into
// that same folder. The folder scan, the check for an empty result and the check for an existing
// manifest all come before the output file is opened, because opening it already discards the old
// content. Notes and errors go to standard error, the closing line with the counts to standard
// output.
const char kHelp[] =
    "usage: showtool init FOLDER [--recursive] [--force]\n"
    "\n"
    "Writes FOLDER/show.json, the manifest that `showtool pack FOLDER` uses: the pictures,\n"
    "clips and melodies in name order and the default options. Edit it (captions, display\n"
    "time, effects; see README.md) and pack it with `showtool pack FOLDER/show.json -o SHOW`.\n"
    "\n"
    "  --recursive   sub-folders too\n"
    "  --force       replace an existing show.json\n";

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  fs::path folder;
  bool recursive = false, force = false;
  // Exactly one folder is accepted; a second one, an empty argument or an unknown option leads to
  // the usage text and status 2.
  for (const std::string& a : args) {
    if (a == "--recursive" || a == "-r")
      recursive = true;
    else if (a == "--force")
      force = true;
    else if (!a.empty() && a[0] != '-' && folder.empty())
      folder = pathFromUtf8(a);
    else {
      std::fputs(kHelp, stderr);
      return 2;
    }
  }
  if (folder.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  auto scan = scanFolder(folder, recursive);
  if (!scan) {
    std::fprintf(stderr, "showtool init: %s\n", scan.error().c_str());
    return 1;
  }
  // Notes only inform and do not change the exit status.
  for (const std::string& note : scanNotes(scan.value()))
    std::fprintf(stderr, "showtool init: %s\n", note.c_str());
  if (scan->items.empty()) {
    std::fprintf(stderr, "showtool init: %s holds no pictures or clips\n", folder.string().c_str());
    return 1;
  }
  const fs::path file = folder / "show.json";
  std::error_code ec;
  // --force skips the test altogether. The overload with an error code returns false instead of
  // throwing when the query itself fails, and the write below then decides.
  if (!force && fs::exists(file, ec)) {
    std::fprintf(stderr, "showtool init: %s exists already (--force replaces it)\n", file.string().c_str());
    return 1;
  }
  std::ofstream out(file, std::ios::trunc);
  out << folderManifest(scan.value(), folderTitle(folder)).dump(2) << "\n";
  // Closing flushes the buffer, so the check after it catches late write errors such as a full
  // disk, as well as a failed open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "showtool init: cannot write %s\n", file.string().c_str());
    return 1;
  }
  std::printf("%s: %s, %s\n", file.string().c_str(), counted(scan->items.size(), "item", "items").c_str(),
              counted(scan->melodies.size(), "melody", "melodies").c_str());
  return 0;
}

ShowtoolCommand reg("init", "write the manifest of a folder's show, to edit and pack", run);

}  // namespace
}  // namespace showtool
