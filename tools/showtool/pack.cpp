// showtool pack MANIFEST.json|FOLDER -o SHOW [--player PATH] [--recursive] [--skip-bad]
//                [--fit WxH] [--caption date] [--write-manifest]
// Builds a show: the player executable followed by a package made from the manifest, or
// from a folder's pictures, clips and melodies.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "app/SaverApp.h"
#include "package/PackageWriter.h"
#include "platform/TempFolder.h"
#include "tools/showkit/DateCaptions.h"
#include "tools/showkit/FolderShow.h"
#include "tools/showkit/Manifest.h"
#include "tools/showkit/PackCheck.h"
#include "tools/showkit/PreviewPicture.h"
#include "tools/showkit/Progress.h"
#include "tools/showkit/Utf8Path.h"
#include "tools/showkit/WindowsFormats.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// wrongUse prints this text up to its first empty line as the short usage, so the synopsis has to
// come first, with a blank line right after it and none inside it.
const char kHelpHead[] =
    "usage: showtool pack MANIFEST.json|FOLDER -o SHOW [--player PATH] [--recursive]\n"
    "                     [--skip-bad] [--fit WxH] [--caption date] [--write-manifest]\n"
    "\n"
    "Writes SHOW: the player executable followed by a show package.\n"
    "\n"
    "From a FOLDER: its pictures and clips in name order (a2.jpg before a10.jpg) are the\n"
    "items, its sound files (.mp3 .wav .ogg .flac ...) the melody playlist, the folder's name\n"
    "the title; every transition effect is on and each picture stays 8 seconds. Other files\n"
    "are listed and left out. Its pictures pan and zoom slowly: PanZoom 1 is stored in your\n"
    "options for the title unless you chose already (its options panel turns it off).\n"
    "\n"
    "From a MANIFEST (JSON; see README.md, showtool pack): header defaults and flags, the\n"
    "sixteen texts, items, masks, background, melodies, preview and banner. File names are\n"
    "relative to the manifest's folder. Every item, mask and melody is stored compressed\n"
    "unless its entry (or the manifest) says \"compress\": false.\n"
    "\n"
    "Every picture and mask is decoded first: one that cannot be is refused with its name\n"
    "and the reason. The show is written to a temporary file beside SHOW and takes its name\n"
    "only when complete. A show holds at most 2 GiB. A show without a preview picture of its\n"
    "own previews its first picture.\n"
    "\n";

// Starts with a line break because phoneFormatsHelp, which help() puts in front, ends its
// paragraph with a single one; together they leave a blank line before the options.
const char kHelpOptions[] =
    "\n"
    "  -o, --output SHOW   the show file to write (replaced)\n"
    "  --player PATH       the player executable (default: the saver built next to showtool)\n"
    "  --recursive         a FOLDER's sub-folders too\n"
    "  --skip-bad          leave out (with a warning) what cannot be shown, instead of failing\n"
    "  --fit WxH           shrink pictures larger than a WxH screen and re-encode them (in\n"
    "                      their own format, or as JPEG where it has no writer, e.g. HEIC)\n"
    "  --caption date      give each picture without a caption the day it was taken (EXIF)\n"
    "  --write-manifest    also write FOLDER/show.json, the manifest used (see showtool init)\n";

// The usage; the paragraph on phone formats is each tool's own.
std::string help() {
  // The std::string in the middle is what makes both + signs string concatenation; the two char
  // arrays could not be added to each other directly.
  return kHelpHead + phoneFormatsHelp() + kHelpOptions;
}

// A command line that cannot be run: what is wrong, and the short usage.
int wrongUse(const std::string& what) {
  // The search finds the first blank line, and the + 1 keeps one of its two line breaks, so the
  // usage ends its own line before the hint in brackets. The precision of %.*s must be an int,
  // hence the cast.
  std::fprintf(stderr, "showtool pack: %s\n\n%.*s(showtool pack --help explains every option)\n",
               what.c_str(), int(std::string_view(kHelpHead).find("\n\n") + 1), kHelpHead);
  // In this command 2 stands for a command line that cannot be run and 1 for work that failed,
  // such as an unreadable player or a refused picture.
  return 2;
}

// Parses the options, settles the player, then fills one PackageWriter from the folder or
// manifest. Captions, check, conversion, fitting and preview all work on that same writer in this
// order, and writeShow comes last, so a failure in an earlier step returns before writeShow is
// called.
int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(help().c_str(), stdout);
    return 0;
  }
  fs::path input, output, player;
  std::string inputText;  // the folder or manifest as the user typed it
  bool recursive = false, writeManifest = false, dateCaptions = false;
  CheckOptions check;
  check.advice = pictureAdvice;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that is the last word fails the i + 1 test here and falls through to the final
    // else, which reports the missing value. When -o or --player is repeated, the last one counts.
    if ((a == "-o" || a == "--output" || a == "--player") && i + 1 < args.size()) {
      (a == "--player" ? player : output) = pathFromUtf8(args[++i]);
    } else if (a == "--fit" && i + 1 < args.size()) {
      // The size is parsed straight into check.fit, and a width above 0 is what later tells run
      // that fitting was asked for.
      if (!parseSize(args[++i], check.fit.width, check.fit.height)) {
        std::fprintf(stderr, "showtool pack: --fit takes a screen size such as 1920x1080\n");
        return 2;
      }
    } else if (a == "--caption" && i + 1 < args.size()) {
      if (args[++i] != "date") {
        std::fprintf(stderr, "showtool pack: --caption takes: date\n");
        return 2;
      }
      dateCaptions = true;
    } else if (a == "--recursive" || a == "-r") {
      recursive = true;
    } else if (a == "--skip-bad") {
      check.skipBad = true;
    } else if (a == "--write-manifest") {
      writeManifest = true;
    } else if (!a.empty() && a[0] != '-' && input.empty()) {
      input = pathFromUtf8(a);
      inputText = a;
    } else {
      // Three cases end here. A word without a dash is a second input: "pack a b" reports 'b'. A
      // known option that takes a value can only get here without one, since with a value it was
      // handled above. What is left is unknown.
      return wrongUse(a.empty() || a[0] != '-' ? "one folder or manifest at a time; '" + a + "' is one more"
                      : a == "-o" || a == "--output" || a == "--player" || a == "--fit" || a == "--caption"
                          ? a + " needs a value"
                          : "unknown option '" + a + "'");
    }
  }
  if (input.empty()) return wrongUse("name the folder (or manifest) to pack");
  if (output.empty()) {
    std::error_code ec;
    // Only for the example in the message: a manifest lends the name of the folder it lies in. The
    // error_code form makes a path that does not exist count as no folder instead of throwing.
    const fs::path folder = fs::is_directory(input, ec) ? input : input.parent_path();
    const std::string example = folderTitle(folder) + showExtension();
    return wrongUse("name the show to write with -o, for example:\n\n    showtool pack " + typed(inputText) +
                    " -o " + typed(example));
  }
  // The default has to be filled in before the next test, which looks at the player to decide on
  // the ending: for a Windows player "trip" becomes "trip.scr", while "trip.show" stays as it is.
  if (player.empty()) player = defaultPlayer();
  // Windows runs a screensaver by its .scr name: a show for the Windows player gets it.
  if (output.extension().empty() && isWindowsPlayer(player)) output += ".scr";
  for (const fs::path& p : {input, output}) {
    if (const std::string problem = pathProblem(p); !problem.empty()) {
      std::fprintf(stderr, "showtool pack: %s\n", problem.c_str());
      return 1;
    }
  }
  std::error_code ec;
  // Also the test that the player can be read at all, made before the folder is scanned and
  // pictures are decoded, so a wrong --player fails at once.
  const auto playerSize = fs::file_size(player, ec);
  if (ec) {
    std::fprintf(stderr,
                 "showtool pack: cannot read the player %s: %s (it belongs beside showtool, or name one with "
                 "--player)\n",
                 player.string().c_str(), ec.message().c_str());
    return 1;
  }
  // The player's bytes stand before the package in the finished show, so their count goes to
  // checkParts with the other options.
  check.leadBytes = static_cast<int64_t>(playerSize);

  Manifest manifest;
  // An input that does not exist gives false here too, so readManifestFile is the one to deal with
  // it.
  const bool fromFolder = fs::is_directory(input, ec);
  if (fromFolder) {
    auto scan = scanFolder(input, recursive);
    if (!scan) {
      std::fprintf(stderr, "showtool pack: %s\n", scan.error().c_str());
      return 1;
    }
    for (const std::string& p : scan->problems)
      std::fprintf(stderr, "showtool pack: warning: %s\n", p.c_str());
    for (const std::string& note : scanNotes(scan.value()))
      std::fprintf(stderr, "showtool pack: %s\n", note.c_str());
    // A folder takes the same road as a handwritten manifest: the scan becomes JSON and
    // readManifest reads it, with names relative to the folder. The JSON that --write-manifest
    // saves is therefore the very one packed.
    const nlohmann::json m = folderManifest(scan.value(), folderTitle(input));
    if (writeManifest) {
      const fs::path file = input / "show.json";
      // An existing show.json is only reported. Packing goes on from the scan, not from that file.
      if (fs::exists(file, ec)) {
        std::fprintf(stderr, "showtool pack: %s exists already; not replaced\n", file.string().c_str());
      } else {
        std::ofstream(file) << m.dump(2) << "\n";
        std::printf("%s: the manifest used\n", file.string().c_str());
      }
    }
    manifest = readManifest(m, input);
  } else {
    manifest = readManifestFile(input);
  }
  for (const std::string& w : manifest.warnings)
    std::fprintf(stderr, "showtool pack: warning: %s\n", w.c_str());

  // A reference into manifest, not a copy: what the steps below change is what writeShow gets, and
  // manifest has to live until run returns.
  show::PackageWriter& writer = manifest.writer;
  if (dateCaptions) {
    const std::vector<std::string> undated = addDateCaptions(writer);
    if (!undated.empty())
      std::fprintf(stderr, "showtool pack: %s no date taken and %s no caption: %s\n",
                   counted(undated.size(), "picture records", "pictures record").c_str(),
                   undated.size() == 1 ? "has" : "have", nameList(undated).c_str());
  }
  const ProgressStyle terminal = stderrProgressStyle();
  show::Result<CheckResult> checked = show::fail("");
  {
    // The inner block ends this progress line's life before the warnings below go to the same
    // stderr; checked is declared outside so that the result outlives it.
    ProgressLine progress(stderr, terminal);
    checked = checkParts(writer, check,
                         [&](size_t done, size_t total) { progress.update("checking", done, total); });
  }
  if (!checked) {
    std::fprintf(stderr, "showtool pack: %s\n", checked.error().c_str());
    return 1;
  }
  for (const std::string& w : checked->warnings)
    std::fprintf(stderr, "showtool pack: warning: %s\n", w.c_str());
  for (const UnreadablePictures& u : checked->unreadable)
    std::fprintf(stderr, "showtool pack: %s\n", unreadableNote(u).c_str());

  // Declared out here because its file list must last until the show is written; it stays empty
  // unless the player is a Windows one.
  Conversion converted;
  const bool forWindows = isWindowsPlayer(player);
  if (check.fit.width > 0 || forWindows) {
    auto scratch = show::getTempFolder();
    if (!scratch) {
      std::fprintf(stderr, "showtool pack: %s\n", scratch.error().c_str());
      return 1;
    }
    // Conversion comes before fitting, so fittingLoader and relabelFittedPictures are set up on
    // the writer as the conversion left it.
    if (forWindows) {
      auto c = convertForWindowsPlayer(writer, scratch.value());
      if (!c) {
        std::fprintf(stderr, "showtool pack: %s\n", c.error().c_str());
        return 1;
      }
      converted = std::move(c.value());
      for (const std::string& note : converted.notes)
        std::fprintf(stderr, "showtool pack: %s\n", note.c_str());
    }
    if (check.fit.width > 0) {
      writer.loadSource = fittingLoader(check.fit, scratch.value());
      const std::vector<std::string> jpegs = relabelFittedPictures(writer, check.fit);
      if (!jpegs.empty())
        std::fprintf(stderr,
                     "showtool pack: %zu picture(s) shrunk into JPEG, having no writer of their own: %s%s\n",
                     jpegs.size(), jpegs.front().c_str(), jpegs.size() > 1 ? " ..." : "");
    }
  }
  // The converted pictures are read while the show is written and go with this run.
  struct RemoveAfter {
    // Refers to converted.files without copying. This is sound because converted is declared
    // earlier and so is destroyed later than this guard.
    const std::vector<fs::path>& files;
    ~RemoveAfter() {
      // Removal errors land in this local code and are dropped: a file already gone must not throw
      // out of a destructor, which may be running because of another exception.
      std::error_code ec;
      for (const fs::path& f : files) fs::remove(f, ec);
    }
  } removeAfter{converted.files};
  // A show whose manifest names no preview picture (one packed from a folder) previews its
  // first picture, as the display settings' small monitor draws it.
  const size_t previewBefore = writer.Preview.size();
  addPreviewFromFirstPicture(writer, show::kPreviewPictureSize);
  ProgressLine progress(stderr, terminal);
  // The estimate was made before the preview was added, so its growth is added here: an estimate
  // of 50,000,000 bytes and a preview going from 0 to 30,000 give 50,030,000. When the preview did
  // not change, nothing is added.
  const int64_t expected = checked->estimatedBytes + int64_t(writer.Preview.size() - previewBefore);
  // Holds references to progress and expected, both locals of run, so the writer may call it only
  // while run is active.
  writer.onPartWritten = [&](size_t done, size_t total, int64_t bytes) {
    progress.update("writing", done, total, bytes, expected);
  };
  // writeShow is handed the means to finish the progress line, which belongs to run, and its
  // result becomes the exit status.
  const int status = writeShow("pack", writer, output, player, [&] { progress.finish(); });
  // The options are stored where this system's player reads them: a show for the other
  // system's player gets none here.
#ifdef _WIN32
  const bool forThisSystem = forWindows;
#else
  const bool forThisSystem = !forWindows;
#endif
  // A show packed from a folder moves: its pictures pan and zoom unless this user already
  // chose for the title.
  if (status == 0 && fromFolder && forThisSystem) movePicturesByDefault("pack", writer.Texts[0]);
  // Storing the pan and zoom option does not touch the status: the exit code tells only how
  // writing the show went.
  return status;
}

// A namespace-scope object, constructed during static initialization; it ties the name "pack" and
// its summary to run, and nothing else in this file refers to it.
ShowtoolCommand reg("pack", "build a show from a folder or a manifest and the player executable", run);

}  // namespace
}  // namespace showtool
