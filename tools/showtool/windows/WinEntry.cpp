// The Windows showtool.exe: its entry (wide arguments made UTF-8 for the shared commands),
// the few things that differ from the Linux tool, the commands that stay on Linux, and a
// folder dropped on the program's icon.
#include <windows.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/PictureBudget.h"
#include "tools/showtool/Command.h"
#include "platform/win32/Win32Self.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32TextRenderer.h"

namespace showtool {

using show::narrow;
using show::selfPath;
using show::widen;

namespace fs = std::filesystem;

namespace {

// The commands that draw with Qt are not in this program; asked for, they say where they are.
int linuxOnly(const char* name) {
  std::fprintf(stderr,
               "showtool %s: this command draws with Qt and comes only with the Linux showtool.\n"
               "On Windows: pack, info, extract, init, install and uninstall.\n",
               name);
  return 2;
}

ShowtoolCommand demo("demo", "(Linux only) write the built-in demo show",
                     [](const Args&) { return linuxOnly("demo"); });
ShowtoolCommand effect("effect", "(Linux only) write a transition effect's frames",
                       [](const Args&) { return linuxOnly("effect"); });
ShowtoolCommand render("render", "(Linux only) run a show headless and write its screens",
                       [](const Args&) { return linuxOnly("render"); });
ShowtoolCommand sheet("sheet", "(Linux only) write one picture of every transition effect",
                      [](const Args&) { return linuxOnly("sheet"); });

// Started from Explorer (a folder dropped on the icon, or a double click) the program has a
// console of its own, which closes with it: only this process is attached to it.
bool ownsConsole() {
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1;
}

// Runs `args` with standard output and error going to a file, and returns what was written:
// a message box shows it, as a console of our own would vanish before it could be read.
std::string runCaptured(const std::vector<std::string>& args, int& status) {
  wchar_t dir[MAX_PATH + 1], file[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, dir) || !GetTempFileNameW(dir, L"sht", 0, file)) {
    status = runShowtool(args);
    return {};
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Both appending and unbuffered: each message lands after the one before, none written
  // over another, in the order they were printed.
  FILE* out = _wfreopen(file, L"a", stdout);
  FILE* err = out ? _wfreopen(file, L"a", stderr) : nullptr;
  if (out) std::setvbuf(stdout, nullptr, _IONBF, 0);
  status = runShowtool(args);
  std::fflush(stdout);
  std::fflush(stderr);
  if (out) std::fclose(stdout);
  if (err) std::fclose(stderr);
  std::ifstream in(fs::path(file), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  DeleteFileW(file);
  return text;
}

// The pack's messages as the message box shows them: without the "showtool pack: " that
// begins each line in a console.
std::string forMessageBox(std::string log) {
  const std::string prefix = "showtool pack: ";
  for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at))
    if (at == 0 || log[at - 1] == '\n')
      log.erase(at, prefix.size());
    else
      at += prefix.size();
  return log;
}

// A folder dropped on showtool.exe: packed with the folder defaults into FOLDER.scr beside
// the folder, and the outcome in a message box. Nobody is there to add --skip-bad: the show
// holds what this Windows can read, and the box says what was left out and how to bring it in.
int packDropped(const fs::path& folder) {
  fs::path full = fs::absolute(folder).lexically_normal();
  if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();  // "...\Holiday\"
  fs::path name = full.filename();
  if (name.empty()) name = L"Slide Show";  // a drive's root
  const fs::path show = full.parent_path() / name.concat(L".scr");
  int status = 0;
  const std::string log =
      runCaptured({"pack", narrow(full.wstring()), "-o", narrow(show.wstring()), "--skip-bad"}, status);
  std::wstring text = status == 0 ? L"The screensaver is ready:\n" + show.wstring() +
                                        L"\n\nRight-click it and choose Install, or run "
                                        L"\"showtool install\" with it.\n\n"
                                  : L"No screensaver was made.\n\n";
  text += widen(forMessageBox(log));
  // The console would stand empty behind the message; it is ours alone, so it goes.
  FreeConsole();
  MessageBoxW(nullptr, text.c_str(), L"showtool", MB_OK | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
  return status;
}

// A double click with nothing dropped: the usage, and the offer to write the photo show,
// the screensaver of the user's own Pictures folder, beside showtool.exe.
int offerPhotoShow() {
  const std::wstring photos = defaultPhotoShow().wstring();
  const std::wstring offer =
      L"showtool makes screensavers from folders of pictures.\n\n"
      L"Drop a folder on showtool.exe: the screensaver is made beside the folder.\n\n"
      L"Or make \"Slide show of your photos\", a screensaver that follows your Pictures folder "
      L"(or the folders you choose in its settings), new photos included:\n" +
      photos +
      L"\n\nWrite it now?\n\n"
      L"(In a command prompt, \"showtool --help\" lists every command.)";
  int status = 0;
  std::string log;
  bool wanted = false;
  if (MessageBoxW(nullptr, offer.c_str(), L"showtool", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
    wanted = true;
    log = runCaptured({"photos", "-o", narrow(photos)}, status);
  }
  // The console would stand empty behind the next message; it is ours alone, so it goes.
  FreeConsole();
  if (!wanted) return 0;
  const std::wstring text =
      status == 0
          ? L"The screensaver is ready:\n" + photos +
                L"\n\nRight-click it and choose Install. To choose its folders, right-click it and "
                L"choose Configure (or Settings... in the Screen Saver Settings), then the Folders tab."
          : L"No screensaver was made.\n\n" + widen(log);
  MessageBoxW(nullptr, text.c_str(), L"showtool", MB_OK | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
  return status;
}

}  // namespace

fs::path defaultPlayer() {
  return selfPath().parent_path() / L"saver.scr";
}

ProgressStyle stderrProgressStyle() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetFileType(err) != FILE_TYPE_CHAR || !GetConsoleMode(err, &mode)) return ProgressStyle::None;
  // A console before Windows 10 prints escape sequences as they are, and Wine's console
  // accepts the mode without acting on it: the line is redrawn with a carriage return and
  // spaces there, which every console takes.
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (!wine && SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) && GetConsoleMode(err, &mode) &&
      (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return ProgressStyle::Terminal;
  return ProgressStyle::CarriageReturn;
}

const char* showExtension() {
  return ".scr";
}

std::string pictureAdvice(const fs::path& picture) {
  std::array<std::uint8_t, 64> head{};
  std::ifstream in(picture, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  const auto got = std::size_t(in.gcount());
  switch (show::sniffPictureFormat({head.data(), got})) {
    case show::PictureFormat::Heif:
    case show::PictureFormat::Avif:
      return "Windows reads HEIC photos once the HEIF Image Extensions and the HEVC Video Extensions (for "
             "AVIF "
             "the AV1 Video Extension) from the Microsoft Store are installed; or pack the folder on Linux, "
             "where "
             "showtool converts them";
    case show::PictureFormat::WebP:
    case show::PictureFormat::Jxl:
      return "Windows reads WebP and JPEG XL pictures once their image extension from the Microsoft Store is "
             "installed; or pack the folder on Linux, where showtool converts them";
    default:
      return {};
  }
}

std::string phoneFormatsHelp() {
  return "HEIC, AVIF, JPEG XL and WebP pictures are read only where this Windows has their\n"
         "extensions from the Microsoft Store (for HEIC the HEIF Image and the HEVC Video\n"
         "Extensions); they are then converted to JPEG, so the show runs on any Windows.\n"
         "Without them such a picture is refused, or left out under --skip-bad. The Linux\n"
         "showtool reads and converts them always.\n";
}

std::string pathProblem(const fs::path& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  // MAX_PATH counts the terminating zero.
  if (full.native().size() < MAX_PATH) return {};
  return full.string() + " is " + std::to_string(full.native().size()) +
         " characters long, more than the 259 Windows programs can use; move the folder higher up "
         "(e.g. C:\\Shows) or shorten its name";
}

std::unique_ptr<show::TextRenderer> cardTextRenderer() {
  return std::make_unique<show::Win32TextRenderer>();
}

fs::path defaultPhotoShow() {
  return selfPath().parent_path() / L"Photos.scr";
}

}  // namespace showtool

int wmain(int argc, wchar_t** argv) {
  // Names and messages are UTF-8 throughout; the console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(show::narrow(argv[i]));
  std::error_code ec;
  const std::filesystem::path only = argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path();
  if (argc == 2 && std::filesystem::is_directory(only, ec) && showtool::ownsConsole())
    return showtool::packDropped(only);
  // A double click: the usage would flash by in a console that closes at once.
  if (argc == 1 && showtool::ownsConsole()) return showtool::offerPhotoShow();
  return showtool::runShowtool(args);
}
