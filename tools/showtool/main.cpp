// The Linux showtool: its entry and the few things that differ from the Windows tool.
#include <unistd.h>

#include <cstdlib>

#include "Command.h"
#include "platform/qt/QtTextRenderer.h"

namespace showtool {

std::filesystem::path defaultPlayer() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "saver";
  const fs::path beside = self.parent_path() / "saver";
  if (fs::exists(beside)) return beside;
  // Installed: showtool in bin/, the player in lib/showplayer/.
  const fs::path installed = self.parent_path().parent_path() / "lib/showplayer/saver";
  if (fs::exists(installed)) return installed;
  return self.parent_path().parent_path() / "saver";
}

ProgressStyle stderrProgressStyle() {
  return ::isatty(STDERR_FILENO) == 1 ? ProgressStyle::Terminal : ProgressStyle::None;
}

const char* showExtension() {
  return ".show";
}

std::string pictureAdvice(const std::filesystem::path&) {
  return {};
}

std::string phoneFormatsHelp() {
  return "HEIC, AVIF, JPEG XL and WebP pictures are read here as they are. For a Windows player\n"
         "(saver.scr) they are converted to JPEG, which every Windows reads.\n";
}

std::string pathProblem(const std::filesystem::path&) {
  return {};
}

std::unique_ptr<show::TextRenderer> cardTextRenderer() {
  return std::make_unique<show::QtTextRenderer>();
}

std::filesystem::path defaultPhotoShow() {
  return "photos.show";
}

}  // namespace showtool

int main(int argc, char** argv) {
  // Qt decodes the pictures here; its notes (a missing XDG_RUNTIME_DIR and the like) say
  // nothing about the user's show. SHOW_VERBOSE=1 or QT_LOGGING_RULES bring them back.
  if (!std::getenv("SHOW_VERBOSE")) setenv("QT_LOGGING_RULES", "default.warning=false;*.debug=false", 0);
  return showtool::runShowtool(std::vector<std::string>(argv + 1, argv + argc));
}
