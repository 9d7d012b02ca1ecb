// showtool extract SHOW DIR: every stored blob of SHOW to its own file in DIR.
#include <cstdio>
#include <string>
#include <system_error>

#include "Command.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// Reads the records of a show and copies the blobs they describe into one directory, a file for
// each, named by kind and position. A single local helper receives every name and blob reference,
// does the extraction, prints the path and counts failures, so one bad blob does not stop the
// others. An unreadable package or a directory that can't be created ends the run before anything
// is extracted.
const char kHelp[] =
    "usage: showtool extract SHOW DIR\n"
    "\n"
    "Writes every blob of SHOW into DIR (created if missing), inflating compressed ones:\n"
    "item-000.jpg ..., mask-000.png ..., background.png, melody-000.mp3 ..., preview.bmp.\n"
    "Extensions come from the records, reduced to letters and digits. A blob that cannot\n"
    "be extracted is reported and skipped; the exit status is then 1.\n";

// Pads to three digits so that names sort in record order up to 999; index 7 with ".jpg" gives
// item-007.jpg. The extension has to bring its own dot.
std::string numbered(const char* kind, size_t index, const std::string& ext) {
  char n[16];
  std::snprintf(n, sizeof n, "%03zu", index);
  return std::string(kind) + "-" + n + ext;
}

// Any format other than 0 and 1 is named .gif.
const char* maskExt(uint8_t format) {
  return format == 0 ? ".bmp" : format == 1 ? ".png" : ".gif";
}

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() != 2) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  // The local called show does not hide the namespace, because a name in front of :: is looked up
  // only among namespaces and types.
  const fs::path show = pathFromUtf8(args[0]), dir = pathFromUtf8(args[1]);
  auto loaded = show::readShowPackage(show, false);
  if (!loaded) {
    std::fprintf(stderr, "showtool extract: %s: %s\n", show.string().c_str(), loaded.error().c_str());
    return 1;
  }
  const show::ShowPackage& p = loaded.value();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "showtool extract: cannot create %s\n", dir.string().c_str());
    return 1;
  }

  int failures = 0;
  auto extract = [&](const std::string& name, const show::Result<show::BlobRef>& blob) {
    const fs::path dest = dir / name;
    // A reference that could not be formed and a copy that failed both end up as one Status, so
    // they are reported and counted alike.
    show::Status s =
        blob ? show::extractBlob(show, dest, blob.value()) : show::Status(show::fail(blob.error()));
    if (s) {
      std::printf("%s\n", dest.string().c_str());
    } else {
      std::fprintf(stderr, "showtool extract: %s: %s\n", name.c_str(), s.error().c_str());
      ++failures;
    }
  };
  for (size_t i = 0; i < p.Items.size(); ++i)
    extract(numbered("item", i, show::safeExtension(p.Items[i].Ext)), p.itemBlob(i));
  for (size_t i = 0; i < p.Masks.size(); ++i)
    extract(numbered("mask", i, maskExt(p.Masks[i].Format)), p.maskBlob(i));
  // A size of zero means the show has no background; skipping it here keeps that from counting as
  // a failure. The preview is treated the same way.
  if (p.Header.BackgroundSize > 0)
    extract("background" + show::safeExtension(p.Header.BackgroundExt), p.backgroundBlob());
  for (size_t i = 0; i < p.Melodies.size(); ++i)
    extract(numbered("melody", i, show::safeExtension(p.Melodies[i].Ext)), p.melodyBlob(i));
  if (p.Header.PreviewSize > 0) extract("preview.bmp", p.previewBlob());
  return failures ? 1 : 0;
}

ShowtoolCommand reg("extract", "write every picture, mask, melody and preview of a show to files", run);

}  // namespace
}  // namespace showtool
