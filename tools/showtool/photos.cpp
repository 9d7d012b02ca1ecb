// showtool photos [-o SHOW] [--player PATH]
// Writes our generic photo show: the player followed by a small package that follows the
// user's own photo folders, with a card saying how to choose them. The Debian package is
// built with it; on Windows it makes Photos.scr beside showtool.exe.
#include <cstdio>
#include <string>

#include "Command.h"
#include "package/PackageWriter.h"
#include "platform/PictureWriter.h"
#include "platform/TempFolder.h"
#include "app/SaverApp.h"
#include "tools/showkit/Manifest.h"
#include "tools/showkit/PhotoShow.h"
#include "tools/showkit/PreviewPicture.h"
#include "tools/showkit/Utf8Path.h"
#include "tools/showkit/WindowsFormats.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// Reads two options, settles the player and output paths, paints a card into the temp folder, then
// builds a manifest around that card and hands its writer to writeShow(). The player has to be
// settled before the output, because it decides both the default extension and the system the card
// is painted for. Exit status 2 means a bad command line, 1 a path, temp folder or card failure;
// otherwise it is whatever writeShow() returns.
const char kHelp[] =
    "usage: showtool photos [-o SHOW] [--player PATH]\n"
    "\n"
    "Writes SHOW: the player executable followed by the \"Slide show of your photos\" package.\n"
    "That show plays the photos of the folders you choose in its options (Folders), and\n"
    "until you choose any, those of xscreensaver's image folder or else your Pictures folder\n"
    "(on Windows the Pictures folder); new photos join as they come. Its one packed picture\n"
    "is a card saying how to choose the folders, shown while no photo is found. Its\n"
    "pictures pan and zoom slowly unless you turn that off in its options.\n"
    "\n"
    "  -o, --output SHOW   the show file to write (replaced; default: Photos.scr beside\n"
    "                      showtool.exe on Windows, photos.show here on Linux)\n"
    "  --player PATH       the player executable (default: the saver built next to showtool)\n";

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  fs::path output, player;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option matches only when a value follows, so a trailing -o falls to the else branch,
    // where the same names are tested again to tell a missing value from an unknown option.
    if ((a == "-o" || a == "--output" || a == "--player") && i + 1 < args.size()) {
      (a == "--player" ? player : output) = pathFromUtf8(args[++i]);
    } else {
      std::fprintf(stderr, "showtool photos: %s\n\n(showtool photos --help explains every option)\n",
                   (a == "-o" || a == "--output" || a == "--player" ? a + " needs a value"
                                                                    : "unknown option '" + a + "'")
                       .c_str());
      return 2;
    }
  }
  if (player.empty()) player = defaultPlayer();
  if (output.empty()) output = defaultPhotoShow();
  const bool forWindows = isWindowsPlayer(player);
  // Only a name without an extension gets one: with a Windows player, photos becomes photos.scr,
  // while photos.show stays as typed.
  if (output.extension().empty() && forWindows) output += ".scr";
  if (const std::string problem = pathProblem(output); !problem.empty()) {
    std::fprintf(stderr, "showtool photos: %s\n", problem.c_str());
    return 1;
  }
  auto scratch = show::getTempFolder();
  if (!scratch) {
    std::fprintf(stderr, "showtool photos: %s\n", scratch.error().c_str());
    return 1;
  }
  // The card is painted for the system the player runs on, whichever system packs it.
  const fs::path card = scratch.value() / "photo-card.png";
  // Deletes the card on every return below, and reports a failed delete through ec because a
  // destructor must not throw. It is declared before the manifest and so destroyed after it, which
  // keeps the card on disk until writeShow() is done.
  struct RemoveAfter {
    fs::path file;
    ~RemoveAfter() {
      std::error_code ec;
      fs::remove(file, ec);
    }
  } removeAfter{card};
  {
    const auto text = cardTextRenderer();
    const show::Bitmap32 painted =
        paintPhotoCard(*text, forWindows ? CardSystem::Windows : CardSystem::Linux);
    if (auto written = show::writePng(painted, card.string()); !written.ok()) {
      std::fprintf(stderr, "showtool photos: the card: %s\n", written.error().c_str());
      return 1;
    }
  }
  Manifest manifest = readManifest(photoShowManifest(card.filename()), card.parent_path());
  // Has to come before writeShow(), since the preview goes into the same writer.
  addPreviewFromFirstPicture(manifest.writer, show::kPreviewPictureSize);
  return writeShow("photos", manifest.writer, output, player);
}

ShowtoolCommand reg("photos", "write the show that follows your photo folders", run);

}  // namespace
}  // namespace showtool
