// showtool install SHOW / showtool uninstall SHOW on Windows. Windows has no per-user
// screensaver folder, so a show is copied to the user's local application data and named
// as the user's screensaver in HKCU\Control Panel\Desktop; the user's own values from
// before are kept in a small file beside the copy, so uninstall puts back exactly what was.
// A show installed while another of ours is in use takes over that show's record, so in
// whatever order shows come and go, the user's own screensaver is the one put back.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "package/ShowPackage.h"
#include "platform/win32/Win32Registry.h"
#include "tools/showkit/Utf8Path.h"
#include "tools/showtool/Command.h"
#include "platform/win32/Win32Text.h"

namespace showtool {

using show::narrow;
using show::widen;
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Microsoft\\Windows\\Control Panel\\Desktop";
constexpr wchar_t kSaverValue[] = L"SCRNSAVE.EXE";
constexpr wchar_t kActiveValue[] = L"ScreenSaveActive";
// Beside the installed copy: the settings it replaced.
constexpr wchar_t kPreviousSuffix[] = L".previous.json";

const char kInstallHelp[] =
    "usage: showtool install SHOW.scr\n"
    "\n"
    "Makes SHOW your screensaver: copies it to %LOCALAPPDATA%\\Pavonetrix\\Screensavers and\n"
    "names the copy in your desktop settings (SCRNSAVE.EXE and ScreenSaveActive under\n"
    "HKEY_CURRENT_USER\\Control Panel\\Desktop). The settings before are kept beside the\n"
    "copy for `showtool uninstall`. When a policy of this computer chooses the screensaver,\n"
    "Windows follows the policy, and this is said. Its pictures pan and zoom slowly unless\n"
    "you chose otherwise for its title (PanZoom in its options; its options panel turns it off).\n";

const char kUninstallHelp[] =
    "usage: showtool uninstall SHOW [--purge]\n"
    "\n"
    "Removes the show that `showtool install` copied (SHOW: its file name, with or without\n"
    "the folder and .scr) and, unless you have chosen another screensaver since, puts back\n"
    "the screensaver you had before. The show's options (HKEY_CURRENT_USER\\Software\\\n"
    "Pavonetrix\\TITLE) stay for the show itself and the next install; only the pan and zoom\n"
    "option that install turned on goes too, while you never saved the show's options.\n"
    "\n"
    "  --purge   also remove the show's options\n";

[[noreturn]] void bad(const std::string& what) {
  throw std::runtime_error(what);
}

std::string lastError() {
  wchar_t* text = nullptr;
  const DWORD code = GetLastError();
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text ? narrow(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  return out;
}

fs::path installFolder() {
  wchar_t* local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) || !local) {
    if (local) CoTaskMemFree(local);
    bad("cannot find your local application data folder");
  }
  const fs::path folder = fs::path(local) / L"Pavonetrix" / L"Screensavers";
  CoTaskMemFree(local);
  return folder;
}

std::optional<std::wstring> readString(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD bytes = 0;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = DWORD(value.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                   value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

void writeString(const wchar_t* name, const std::wstring& value) {
  const LSTATUS s = RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, name, REG_SZ, value.c_str(),
                                    DWORD((value.size() + 1) * sizeof(wchar_t)));
  if (s != ERROR_SUCCESS) {
    SetLastError(DWORD(s));
    bad("cannot write " + narrow(name) + " in HKEY_CURRENT_USER\\Control Panel\\Desktop: " + lastError());
  }
}

// Puts a value back as it was: written, or removed when there was none.
void restoreString(const wchar_t* name, const json& previous) {
  if (previous.is_string()) {
    writeString(name, widen(previous.get<std::string>()));
    return;
  }
  const LSTATUS s = RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, name);
  if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) {
    SetLastError(DWORD(s));
    bad("cannot remove " + narrow(name) + " from HKEY_CURRENT_USER\\Control Panel\\Desktop: " + lastError());
  }
}

// Tells running programs (the display settings among them) that the screensaver changed.
void announce(bool active) {
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE);
}

// The path the desktop settings hold: the short form, as a path with spaces does not start.
std::wstring settingsPath(const fs::path& file) {
  const std::wstring full = file.wstring();
  const DWORD n = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (n == 0) return full;
  std::wstring shortPath(n, L'\0');
  const DWORD got = GetShortPathNameW(full.c_str(), shortPath.data(), n);
  if (got == 0 || got >= n) return full;
  shortPath.resize(got);
  return shortPath;
}

bool samePlace(const std::wstring& a, const fs::path& file) {
  std::error_code ec;
  return fs::equivalent(fs::path(a), file, ec) && !ec;
}

json readJsonFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return json::object();
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json j = json::parse(text, nullptr, false);
  return j.is_object() ? j : json::object();
}

// Writes through a new file renamed over the target, so no half-written file is ever left.
void writeWhole(const fs::path& target, const std::string& text) {
  const fs::path temp = fs::path(target).concat(L".part");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      bad("cannot write " + target.string());
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    bad("cannot write " + target.string() + ": " + ec.message());
  }
}

// The installed show whose copy `saver` names, or nothing.
std::optional<fs::path> installedShow(const std::optional<std::wstring>& saver, const fs::path& folder) {
  if (!saver) return std::nullopt;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == L".scr" && samePlace(*saver, entry.path())) return entry.path();
  return std::nullopt;
}

// The titles of the installed shows but `except`, by file.
std::vector<std::pair<fs::path, std::string>> installedTitles(const fs::path& folder,
                                                              const fs::path& except) {
  std::vector<std::pair<fs::path, std::string>> titles;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != L".scr" || fs::equivalent(entry.path(), except, ec)) continue;
    auto package = show::readShowPackage(entry.path(), true);
    if (package) titles.emplace_back(entry.path(), package->Title());
  }
  return titles;
}

void warnAboutPolicy(const std::wstring& chosen) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const auto saver = readString(root, kPolicyKey, kSaverValue);
    const auto active = readString(root, kPolicyKey, kActiveValue);
    if (saver && _wcsicmp(saver->c_str(), chosen.c_str()) != 0)
      std::fprintf(stderr,
                   "showtool install: warning: a policy of this computer sets the screensaver to %s; Windows "
                   "shows that one until the policy is lifted (ask whoever manages this computer)\n",
                   narrow(*saver).c_str());
    if (active && *active == L"0")
      std::fprintf(stderr,
                   "showtool install: warning: a policy of this computer turns the screensaver off; Windows "
                   "starts none until the policy is lifted\n");
  }
}

// Marks, in the record beside the copy, options that install made for the show's title.
constexpr char kMadeOptions[] = "optionsMadeByInstall";

// An installed show moves: its pictures pan and zoom unless the user already chose for its
// title. When install made the title's options, the record says so, so that uninstall can
// take them back while the user has not saved over them.
void movePicturesOf(const fs::path& previousFile, const std::string& title, bool madeBefore) {
  const auto stored = movePicturesByDefault("install", title);
  if (stored == PanZoomDefault::NewOptions || (madeBefore && stored == PanZoomDefault::AlreadyChosen)) {
    json record = readJsonFile(previousFile);
    record[kMadeOptions] = true;
    writeWhole(previousFile, record.dump(2) + "\n");
  }
}

int install(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kInstallHelp, stdout);
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::fputs(kInstallHelp, stderr);
    return 2;
  }
  const fs::path show = fs::absolute(pathFromUtf8(args[0]));
  auto package = show::readShowPackage(show, true);
  if (!package) bad(show.string() + " is not a show: " + package.error());

  const fs::path folder = installFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) bad("cannot create " + folder.string() + ": " + ec.message());
  const fs::path target = folder / fs::path(show.stem()).concat(L".scr");
  const fs::path previousFile = fs::path(target).concat(kPreviousSuffix);

  if (!fs::equivalent(show, target, ec)) {
    const fs::path part = fs::path(target).concat(L".part");
    fs::copy_file(show, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(part, ignored);
      bad("cannot copy the show to " + target.string() + ": " + ec.message());
    }
  }

  for (const auto& [file, title] : installedTitles(folder, target))
    if (title == package->Title())
      std::fprintf(stderr,
                   "showtool install: note: the installed show %s has the same title \"%s\"; the two share "
                   "their options, which follow the title\n",
                   file.filename().string().c_str(), title.c_str());

  // Whether an earlier install of this copy made the title's options: kept across installs.
  const bool madeBefore =
      fs::exists(previousFile, ec) && readJsonFile(previousFile).value(kMadeOptions, false);
  const auto saver = readString(HKEY_CURRENT_USER, kDesktopKey, kSaverValue);
  const auto active = readString(HKEY_CURRENT_USER, kDesktopKey, kActiveValue);
  // Installed again while in use: what was before the first install stays the one to restore;
  // installed while another show of ours is in use: that show's record of the user's own.
  const auto inUse = installedShow(saver, folder);
  const fs::path inUseRecord = inUse ? fs::path(*inUse).concat(kPreviousSuffix) : fs::path();
  if (inUse && fs::exists(inUseRecord, ec)) {
    if (!fs::equivalent(*inUse, target, ec)) {
      json taken = readJsonFile(inUseRecord);
      taken.erase(kMadeOptions);  // that show's own options are not this one's
      writeWhole(previousFile, taken.dump(2) + "\n");
    }
  } else {
    json previous = {{"SCRNSAVE.EXE", saver ? json(narrow(*saver)) : json(nullptr)},
                     {"ScreenSaveActive", active ? json(narrow(*active)) : json(nullptr)}};
    writeWhole(previousFile, previous.dump(2) + "\n");
  }
  const std::wstring chosen = settingsPath(target);
  writeString(kSaverValue, chosen);
  writeString(kActiveValue, L"1");
  announce(true);
  std::printf("%s: installed as your screensaver (%s)\n", target.string().c_str(), narrow(chosen).c_str());
  warnAboutPolicy(chosen);
  movePicturesOf(previousFile, package->Title(), madeBefore);
  return 0;
}

int uninstall(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kUninstallHelp, stdout);
    return 0;
  }
  std::string given;
  bool purge = false, usage = false;
  for (const auto& a : args) {
    if (a == "--purge" && !purge)
      purge = true;
    else if (!a.empty() && a[0] != '-' && given.empty())
      given = a;
    else
      usage = true;
  }
  if (usage || given.empty()) {
    std::fputs(kUninstallHelp, stderr);
    return 2;
  }
  const fs::path folder = installFolder();
  fs::path name = pathFromUtf8(given).filename();
  if (name.extension() == L".scr" || name.extension() == L".SCR") name = name.stem();
  const fs::path target = folder / fs::path(name).concat(L".scr");
  const fs::path previousFile = fs::path(target).concat(kPreviousSuffix);
  std::error_code ec;
  if (!fs::exists(target, ec) && !fs::exists(previousFile, ec))
    bad("no show " + name.string() + " was installed (showtool install puts them in " + folder.string() +
        ")");

  const auto saver = readString(HKEY_CURRENT_USER, kDesktopKey, kSaverValue);
  if (saver && samePlace(*saver, target)) {
    const json previous = readJsonFile(previousFile);
    restoreString(kSaverValue, previous.value("SCRNSAVE.EXE", json(nullptr)));
    const json active = previous.value("ScreenSaveActive", json(nullptr));
    restoreString(kActiveValue, active);
    announce(active.is_string() && active.get<std::string>() == "1");
    std::printf("the screensaver settings from before the install are back\n");
  } else {
    std::printf("the screensaver in use is another one; its settings are left as they are\n");
  }
  std::optional<std::string> title;
  if (auto package = show::readShowPackage(target, true)) title = package->Title();
  const bool madeOptions =
      fs::exists(previousFile, ec) && readJsonFile(previousFile).value(kMadeOptions, false);
  if (fs::exists(target, ec) && !fs::remove(target, ec))
    bad("cannot remove " + target.string() + ": " + ec.message() + " (is the screensaver running?)");
  fs::remove(previousFile, ec);
  // The folders go with the last show (a folder still holding anything stays).
  fs::remove(folder, ec);
  fs::remove(folder.parent_path(), ec);
  std::printf("%s: removed\n", target.string().c_str());
  if (title) {
    show::RegistrySettingsStore store;
    const std::string key = store.keyPathFor(*title);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
      RegCloseKey(opened);
      bool shared = false;
      for (const auto& other : installedTitles(folder, target)) shared = shared || other.second == *title;
      // Options that install made and the user never saved over are install's own to take back.
      if (madeOptions && !shared && onlyPanZoomDefault(store, *title)) {
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Pavonetrix");  // only when empty
      } else if (purge && !shared) {
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Pavonetrix");  // only when empty
        std::printf("its options (HKEY_CURRENT_USER\\%s) are removed\n", key.c_str());
      } else if (purge) {
        std::printf("its options stay: another installed show has the same title\n");
      } else {
        std::printf("its options stay in HKEY_CURRENT_USER\\%s (for the show itself; --purge removes them)\n",
                    key.c_str());
      }
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<show::SettingsStore> userSettingsStore() {
  return std::make_unique<show::RegistrySettingsStore>();
}

namespace {

ShowtoolCommand installCommand("install", "copy a show and make it your screensaver", install);
ShowtoolCommand uninstallCommand("uninstall", "remove an installed show and put back the screensaver before",
                                 uninstall);

}  // namespace
}  // namespace showtool
