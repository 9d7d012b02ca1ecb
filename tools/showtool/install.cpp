// showtool install SHOW [--select] [--host NAME] [--name NAME] [--folder DIR]... / showtool uninstall NAME
// A show in the user's screen lockers: copied to the user's data folder under the player's
// hack name (so xscreensaver's settings find the player's option description), named in
// ~/.xscreensaver's programs list, and given a desktop entry that mate-screensaver and
// xfce4-screensaver list; uninstall takes back exactly that, and puts back the saver a
// locker had before --select chose the show.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Command.h"
#include "LockerHosts.h"
#include "package/PackageWriter.h"
#include "package/ShowPackage.h"
#include "platform/Files.h"
#include "platform/posix/SettingsFile.h"
#include "platform/posix/SoundLock.h"
#include "tools/showkit/DesktopEntry.h"
#include "tools/showkit/Latin1.h"
#include "tools/showkit/PanZoomDefault.h"
#include "tools/showkit/XScreenSaverFile.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// The player's name as a hack: the installed option description is <name>.xml.
constexpr char kHackName[] = "showplayer";
constexpr char kSystemDefaults[] = "/etc/X11/app-defaults/XScreenSaver";

const char kInstallHelp[] =
    "usage: showtool install SHOW [--select] [--host LOCKER] [--name NAME] [--folder DIR]...\n"
    "\n"
    "Adds SHOW to your screen lockers' lists. xscreensaver: copies it to\n"
    "$XDG_DATA_HOME/Pavonetrix/shows/NAME/showplayer (NAME: from the show's title, or given)\n"
    "and adds it at the end of the programs list in ~/.xscreensaver. When that file does not\n"
    "exist yet, it is made from xscreensaver's default list, so every other screensaver stays.\n"
    "Only the lines that must change are written; the file before is kept as\n"
    "~/.xscreensaver.showtool-backup while any show is installed. Installing a NAME again\n"
    "replaces that show. Its pictures pan and zoom slowly unless you chose otherwise for its\n"
    "title (PanZoom in its options; its options panel turns it off).\n"
    "mate-screensaver and xfce4-screensaver: a desktop entry in\n"
    "$XDG_DATA_HOME/applications/screensavers/ that plays the copy with\n"
    "/usr/libexec/xscreensaver/showplayer (from the showplayer package).\n"
    "\n"
    "  --select         also make it the screensaver in use, in the locker running now\n"
    "                   (mate-screensaver or xfce4-screensaver, found on the session bus),\n"
    "                   else in xscreensaver (mode: one)\n"
    "  --host LOCKER    with --select: in this locker (xscreensaver, mate, xfce)\n"
    "  --name NAME      the folder name (letters, digits and '-')\n"
    "  --folder DIR     the show plays the pictures and clips of DIR (and of the folders in\n"
    "                   it) as they are at each start, in place of its own; repeat it for\n"
    "                   more folders. They are kept in its options for you (Folders), where\n"
    "                   its options panel shows and changes them.\n";

const char kUninstallHelp[] =
    "usage: showtool uninstall NAME [--purge]\n"
    "\n"
    "Removes the show NAME that `showtool install` added: its entry in ~/.xscreensaver, its\n"
    "desktop entry and its copy, and puts back the screensaver each locker had before\n"
    "(unless you chose another since). With the last show go the backup of ~/.xscreensaver\n"
    "and the empty folders.\n"
    "The show's options (set in its own panel, ~/.config/Pavonetrix/TITLE.conf) stay for the\n"
    "show itself and for the next install; only what install stored there itself (the pan and\n"
    "zoom option it turned on, the folders of --folder) goes too, while you never saved the\n"
    "show's options.\n"
    "\n"
    "  --purge       also remove the show's options\n";

[[noreturn]] void bad(const std::string& what) {
  throw std::runtime_error(what);
}

fs::path home() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) bad("HOME is not set");
  return h;
}

fs::path showsFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const fs::path base = data && *data ? fs::path(data) : home() / ".local/share";
  return base / "Pavonetrix" / "shows";
}

// A folder name from a title: lower-case letters, digits and single dashes.
std::string slugOf(const std::string& title) {
  std::string slug;
  for (unsigned char c : title) {
    if (std::isalnum(c) && c < 0x80)
      slug += static_cast<char>(std::tolower(c));
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "show" : slug.substr(0, 60);
}

// The command goes into a line xscreensaver hands to a shell: only plain path characters.
void checkPlainPath(const fs::path& p) {
  for (unsigned char c : p.string())
    if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-' && c != '+')
      bad("the folder " + p.string() +
          " holds characters a screensaver command line cannot take safely; set XDG_DATA_HOME to a plain "
          "path");
}

std::string readFile(const fs::path& p) {
  auto data = show::readWholeFile(p);
  if (!data) bad(data.error());
  return std::move(data.value());
}

// Writes `text` to `target` through a new file beside it renamed over it, so the user's
// file is either the old one or the new one, never a part. Keeps the old file's mode.
void replaceFile(const fs::path& target, const std::string& text, fs::perms mode) {
  fs::path temp = target;
  temp += ".showtool-new";
  std::error_code ec;
  fs::remove(temp, ec);
  std::FILE* f = show::openNewFile(temp);
  if (!f)
    bad("cannot write beside " + target.string() + ": " + std::strerror(errno) + "; nothing was changed");
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    fs::remove(temp, ec);
    bad("cannot write " + temp.string() + " (disk full?); nothing was changed");
  }
  fs::permissions(temp, mode, ec);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    bad("cannot replace " + target.string() + ": " + ec.message());
  }
}

struct UserFile {
  fs::path path;
  bool exists = false;
  std::string text;
  fs::perms mode =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
};

UserFile openUserFile() {
  UserFile u;
  u.path = home() / ".xscreensaver";
  std::error_code ec;
  // A file kept elsewhere and linked here (a dotfiles folder) is edited where it lives.
  if (fs::is_symlink(u.path, ec)) {
    const fs::path target = fs::canonical(u.path, ec);
    if (ec) bad(u.path.string() + " links to a file that cannot be found");
    u.path = target;
  }
  const auto st = fs::status(u.path, ec);
  u.exists = fs::exists(st);
  if (!u.exists) return u;
  if (!fs::is_regular_file(st)) bad(u.path.string() + " is not a file");
  u.mode = st.permissions();
  if ((u.mode & fs::perms::owner_write) == fs::perms::none)
    bad(u.path.string() + " is read-only; make it writable (chmod u+w " + u.path.string() +
        ") and run this again");
  u.text = readFile(u.path);
  return u;
}

struct Installed {
  std::string slug;
  nlohmann::json record;
};

// The records of the installed shows (but `except`).
std::vector<Installed> installedShows(const std::string& except = "") {
  std::vector<Installed> shows;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(showsFolder(), ec)) {
    const std::string slug = entry.path().filename().string();
    if (slug == except || !fs::exists(entry.path() / "install.json", ec)) continue;
    auto text = show::readWholeFile(entry.path() / "install.json");
    if (!text) continue;
    nlohmann::json record = nlohmann::json::parse(text.value(), nullptr, false);
    if (record.is_object()) shows.push_back({slug, std::move(record)});
  }
  return shows;
}

std::vector<ProgramEdit> editsOf(const std::vector<Installed>& shows) {
  std::vector<ProgramEdit> edits;
  for (const auto& s : shows)
    if (s.record.contains("edit")) edits.push_back(ProgramEdit::fromJson(s.record["edit"]));
  return edits;
}

// The file that holds a show's options, from the name install recorded ("" when none).
fs::path optionsFile(const nlohmann::json& record) {
  const std::string name = record.value("options", "");
  const fs::path folder = show::defaultSettingsFolder();
  return name.empty() || folder.empty() ? fs::path() : folder / name;
}

// What is left of this program's when the last show is gone and nobody asked to keep it:
// the backup of the user's file, the empty folders, the sound lock no running show holds.
void tidyAfterLastShow(const UserFile& u) {
  std::error_code ec;
  fs::path backup = u.path;
  backup += ".showtool-backup";
  fs::remove(backup, ec);
  fs::remove(showsFolder(), ec);  // each only when empty
  fs::remove(showsFolder().parent_path(), ec);
  const fs::path lock = show::SoundLock::defaultFile();
  if (!lock.empty() && show::SoundLock::removeIfFree(lock) && lock.parent_path().filename() == "Pavonetrix")
    fs::remove(lock.parent_path(), ec);
}

void backUp(const UserFile& u) {
  if (!u.exists) return;
  fs::path backup = u.path;
  backup += ".showtool-backup";
  replaceFile(backup, u.text, u.mode);
}

// The lockers' side of an uninstall: the saver each had before --select, then the desktop
// entry. A locker whose settings cannot be reached now is named, and the rest goes on.
void undoLockers(const nlohmann::json& record, const std::string& slug, bool quiet) {
  if (record.contains("lockers") && record["lockers"].is_object())
    for (const auto& [name, change] : record["lockers"].items()) {
      const auto locker = lockerNamed(name);
      if (!locker) continue;
      try {
        const bool restored = restoreLocker(*locker, change);
        if (!quiet && restored) std::printf("%s has its previous screensaver again\n", lockerName(*locker));
        if (!quiet && !restored)
          std::printf("%s has another screensaver chosen since; it stays\n", lockerName(*locker));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "showtool uninstall: %s; choose its screensaver in its settings\n", e.what());
      }
    }
  std::error_code ec;
  const fs::path entry = lockerEntryFile(slug);
  fs::remove(entry, ec);
  fs::remove(entry.parent_path(), ec);  // each only when empty
  fs::remove(entry.parent_path().parent_path(), ec);
}

// Takes the show `slug` out of the user's file and deletes its copy (and with `purge` its
// options). False when it is not installed. `quiet` when it is being installed again.
bool removeInstalled(const std::string& slug, bool quiet, bool purge = false) {
  const fs::path dir = showsFolder() / slug;
  std::error_code ec;
  if (!fs::exists(dir / "install.json", ec)) return false;
  const nlohmann::json record = nlohmann::json::parse(readFile(dir / "install.json"), nullptr, false);
  if (record.is_discarded() || !record.contains("edit"))
    bad((dir / "install.json").string() + " is damaged; remove the entry by hand");
  const ProgramEdit edit = ProgramEdit::fromJson(record["edit"]);
  UserFile u = openUserFile();
  if (u.exists) {
    const RemovedFile removed = removeProgram(u.text, edit);
    if (!removed.remove) backUp(u);  // a file the install made and nothing else uses goes whole
    if (removed.remove)
      fs::remove(u.path, ec);
    else if (removed.text != u.text)
      replaceFile(u.path, removed.text, u.mode);
    if (!quiet && !removed.found)
      std::printf("%s no longer listed it (removed in xscreensaver's settings?); its copy is removed\n",
                  u.path.c_str());
    if (!quiet && removed.wasInUse)
      std::printf("it was the screensaver in use: choose another in xscreensaver's settings\n");
  }
  undoLockers(record, slug, quiet);
  fs::remove_all(dir, ec);
  if (quiet) return true;
  std::printf("uninstalled \"%s\" (%s)\n", record.value("label", slug).c_str(), dir.c_str());
  const std::vector<Installed> others = installedShows();
  const fs::path options = optionsFile(record);
  bool shared = false;
  for (const auto& o : others) shared = shared || optionsFile(o.record) == options;
  // Options that install made and the user never saved over are install's own to take back.
  const auto store = userSettingsStore();
  const bool installsOwn = record.value("optionsMadeByInstall", false) && !options.empty() && store &&
                           onlyPanZoomDefault(*store, utf8ToLatin1(record.value("title", "")).value_or(""),
                                              record.value("folders", ""));
  if (installsOwn && !shared) {
    fs::remove(options, ec);
    fs::remove(options.parent_path(), ec);  // only when empty
  } else if (!options.empty() && fs::exists(options, ec)) {
    if (purge && !shared) {
      fs::remove(options, ec);
      fs::remove(options.parent_path(), ec);  // only when empty
      std::printf("its options (%s) are removed\n", options.c_str());
    } else if (purge) {
      std::printf("its options (%s) stay: another installed show has the same title\n", options.c_str());
    } else {
      std::printf("its options stay in %s (for the show itself; --purge removes them)\n", options.c_str());
    }
  }
  if (others.empty()) tidyAfterLastShow(openUserFile());
  return true;
}

// An installed show moves: its pictures pan and zoom unless the user already chose for its
// title. Whether install made the title's options (so that uninstall can take them back
// while the user has not saved over them) is kept in the show's record, across installs.
void movePicturesOf(const fs::path& dir, const std::string& title, const nlohmann::json& before) {
  const auto stored = movePicturesByDefault("install", title);
  const bool made = stored == PanZoomDefault::NewOptions ||
                    (stored == PanZoomDefault::AlreadyChosen && before.is_object() &&
                     before.value("optionsMadeByInstall", false));
  if (!made) return;
  auto text = show::readWholeFile(dir / "install.json");
  nlohmann::json record = text ? nlohmann::json::parse(text.value(), nullptr, false) : nlohmann::json();
  if (!record.is_object()) return;
  record["optionsMadeByInstall"] = true;
  replaceFile(dir / "install.json", record.dump(2) + "\n", fs::perms::owner_read | fs::perms::owner_write);
}

// The entry mate-screensaver and xfce4-screensaver list: the installed player of their
// hack folder playing the show's copy.
void writeLockerEntry(const std::string& slug, const std::string& label, const fs::path& show) {
  DesktopEntry entry;
  entry.name = label;
  entry.comment = "A slide show made with showtool";
  entry.command = {kLockerPlayer, "--root", "--show", show.string()};
  entry.tryExec = kLockerPlayer;
  auto text = desktopEntryText(entry);
  if (!text) bad("cannot make the desktop entry: " + text.error());
  const fs::path file = lockerEntryFile(slug);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) bad("cannot create " + file.parent_path().string() + ": " + ec.message());
  replaceFile(
      file, text.value(),
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// The folders of --folder as the options keep them: full paths, one a line, each once. A
// name that is no folder is refused before anything is installed.
std::string followedFolders(const std::vector<std::string>& given) {
  std::vector<std::string> paths;
  for (const std::string& folder : given) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) bad("--folder " + folder + ": no such folder");
    std::string path = fs::absolute(folder, ec).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.find_first_of("\r\n") != std::string::npos)
      bad("--folder " + folder + ": a folder whose name holds a line break cannot be followed");
    // The options keep the paths as UTF-8 text (as does install's record).
    try {
      (void)nlohmann::json(path).dump();
    } catch (const nlohmann::json::exception&) {
      bad("--folder " + folder + ": the folder's name is not UTF-8 text; rename it to follow it");
    }
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  std::string lines;
  for (const std::string& path : paths) lines += (lines.empty() ? "" : "\n") + path;
  return lines;
}

int runInstall(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kInstallHelp, stdout);
    return 0;
  }
  fs::path show;
  std::string name;
  std::vector<std::string> folderArgs;
  bool select = false;
  std::optional<Locker> host;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--select")
      select = true;
    else if (args[i] == "--host" && i + 1 < args.size() && lockerNamed(args[i + 1]))
      host = lockerNamed(args[++i]);
    else if (args[i] == "--name" && i + 1 < args.size())
      name = args[++i];
    else if (args[i] == "--folder" && i + 1 < args.size())
      folderArgs.push_back(args[++i]);
    else if (!args[i].empty() && args[i][0] != '-' && show.empty())
      show = args[i];
    else {
      std::fputs(kInstallHelp, stderr);
      return 2;
    }
  }
  if (show.empty() || (host && !select)) {
    std::fputs(kInstallHelp, stderr);
    return 2;
  }
  // The locker a selection goes to: the one named, else those running, else xscreensaver.
  std::vector<Locker> selectIn;
  if (select) selectIn = host ? std::vector<Locker>{*host} : runningLockers();
  if (select && selectIn.empty()) selectIn = {Locker::xscreensaver};
  const bool selectXScreenSaver =
      std::find(selectIn.begin(), selectIn.end(), Locker::xscreensaver) != selectIn.end();
  auto package = show::readShowPackage(show, true);
  if (!package) bad(show.string() + " is not a show: " + package.error());
  const std::string folders = followedFolders(folderArgs);
  std::string label = latin1ToUtf8(package->Title());
  if (label.empty()) label = show.filename().string();
  for (char& c : label)
    if (c == '"' || c == '\\' || c == '\n' || c == '\r') c = ' ';
  const std::string slug = name.empty() ? slugOf(label) : slugOf(name);

  const fs::path dir = showsFolder() / slug;
  const fs::path target = dir / kHackName;
  checkPlainPath(target);
  std::error_code ec;
  UserFile u = openUserFile();  // refused before anything is copied
  const std::string options = show::safeTitleFileName(package->Title()) + ".conf";
  if (::geteuid() == 0)
    std::fprintf(stderr,
                 "showtool install: note: you are root, and xscreensaver runs no screensaver for root; "
                 "install as the user who logs in to the desktop\n");
  for (const auto& other : installedShows(slug))
    if (other.record.value("options", "") == options)
      std::fprintf(stderr,
                   "showtool install: note: the installed show %s has the same title \"%s\"; the two share "
                   "their options, which follow the title\n",
                   other.slug.c_str(), label.c_str());
  nlohmann::json old;
  if (fs::exists(dir / "install.json", ec)) {
    auto before = show::readWholeFile(dir / "install.json");
    old = before ? nlohmann::json::parse(before.value(), nullptr, false) : nlohmann::json(nullptr);
    const std::string from = old.is_object() ? old.value("from", "") : "";
    if (!from.empty() && from != fs::absolute(show).string())
      std::fprintf(stderr,
                   "showtool install: note: this replaces the show %s installed from %s; to keep both, "
                   "install this one with --name\n",
                   slug.c_str(), from.c_str());
  }
  removeInstalled(slug, true);
  u = openUserFile();
  std::string defaults;
  if (!fs::exists(kSystemDefaults, ec))
    std::fprintf(stderr,
                 "showtool install: xscreensaver does not seem to be installed (%s is missing); "
                 "the show is listed for when it is (apt install xscreensaver)\n",
                 kSystemDefaults);
  if (!u.exists) {
    std::ifstream in(kSystemDefaults);
    defaults = defaultProgramsBlock(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  const std::string command = target.string() + " -root";
  auto edited = addProgram(u.text, u.exists, defaults, label, command, selectXScreenSaver,
                           editsOf(installedShows(slug)));
  if (!edited) bad(u.path.string() + ": " + edited.error());

  fs::create_directories(dir, ec);
  if (ec) bad("cannot create " + dir.string() + ": " + ec.message());
  fs::path copy = target;
  copy += ".new";
  fs::remove(copy, ec);
  if (!fs::copy_file(show, copy, ec)) bad("cannot copy the show to " + dir.string() + ": " + ec.message());
  fs::permissions(copy,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  ec);
  fs::rename(copy, target, ec);
  try {
    if (ec) bad("cannot place the show in " + dir.string() + ": " + ec.message());
    nlohmann::json record = {{"label", label},
                             {"show", target.string()},
                             {"from", fs::absolute(show).string()},
                             {"options", options},
                             {"title", latin1ToUtf8(package->Title())},
                             {"edit", edited->edit.toJson()}};
    // The folders install stored, until a later install stores others: what uninstall may
    // take back with the options install made.
    const std::string stored = folders.empty() && old.is_object() ? old.value("folders", "") : folders;
    if (!stored.empty()) record["folders"] = stored;
    replaceFile(dir / "install.json", record.dump(2) + "\n", fs::perms::owner_read | fs::perms::owner_write);
    writeLockerEntry(slug, label, target);
    backUp(u);
    replaceFile(u.path, edited->text, u.mode);
  } catch (...) {
    fs::remove_all(dir, ec);
    fs::remove(lockerEntryFile(slug), ec);
    throw;
  }
  std::printf("installed \"%s\" as %s\n", label.c_str(), target.c_str());
  movePicturesOf(dir, package->Title(), old);
  if (!folders.empty()) {
    const auto store = userSettingsStore();
    const show::Status written =
        store ? store->write(package->Title(), {{"Folders", show::SettingsValue::stringValue(folders)}})
              : show::Status(show::fail("there is no folder for your options"));
    if (!written) {
      std::fprintf(
          stderr,
          "showtool install: the folders could not be stored: %s; the show is installed without them\n",
          written.error().c_str());
      return 1;
    }
    std::string shown;
    for (char c : folders) shown += c == '\n' ? std::string(", ") : std::string(1, c);
    std::printf("it plays the pictures and clips of %s (its options panel changes the folders)\n",
                shown.c_str());
  }
  std::printf(
      "%s %s%s\n", u.exists ? "added it to" : "made", u.path.c_str(),
      u.exists ? " (the file before: ~/.xscreensaver.showtool-backup)" : " from xscreensaver's default list");
  if (!fs::exists(kLockerPlayer, ec))
    std::printf(
        "mate-screensaver and xfce4-screensaver list it once the showplayer package is installed (%s)\n",
        kLockerPlayer);
  int status = 0;
  for (Locker locker : selectIn) {
    if (locker == Locker::xscreensaver) {
      std::printf("it is the screensaver in use in xscreensaver now\n");
      continue;
    }
    try {
      const nlohmann::json change = selectInLocker(locker, lockerThemeId(slug));
      auto text = show::readWholeFile(dir / "install.json");
      nlohmann::json record = text ? nlohmann::json::parse(text.value(), nullptr, false) : nlohmann::json();
      if (!record.is_object()) bad((dir / "install.json").string() + " cannot be read back");
      record["lockers"][lockerName(locker)] = change;
      replaceFile(dir / "install.json", record.dump(2) + "\n",
                  fs::perms::owner_read | fs::perms::owner_write);
      std::printf("it is the screensaver in use in %s now\n", lockerName(locker));
    } catch (const std::exception& e) {
      // Installed and listed all the same; only the choice could not be made.
      std::fprintf(stderr, "showtool install: %s; choose it in %s's settings\n", e.what(),
                   lockerName(locker));
      status = 1;
    }
  }
  if (!select) std::printf("choose it in your screensaver's settings, or install with --select\n");
  std::printf("remove it with: showtool uninstall %s\n", slug.c_str());
  return status;
}

int runUninstall(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kUninstallHelp, stdout);
    return 0;
  }
  std::string name;
  bool purge = false, usage = false;
  for (const auto& a : args) {
    if (a == "--purge" && !purge)
      purge = true;
    else if (!a.empty() && a[0] != '-' && name.empty())
      name = a;
    else
      usage = true;
  }
  if (usage || name.empty()) {
    std::fputs(kUninstallHelp, stderr);
    return 2;
  }
  if (!removeInstalled(slugOf(name), false, purge)) {
    std::fprintf(stderr, "showtool uninstall: no show \"%s\" is installed (in %s)\n", name.c_str(),
                 showsFolder().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

std::unique_ptr<show::SettingsStore> userSettingsStore() {
  const fs::path folder = show::defaultSettingsFolder();
  if (folder.empty()) return nullptr;
  return std::make_unique<show::SettingsFile>(folder);
}

namespace {

ShowtoolCommand install("install", "add a show to your xscreensaver list (--select: use it)", runInstall);
ShowtoolCommand uninstall("uninstall", "take a show out of your xscreensaver list", runUninstall);

}  // namespace
}  // namespace showtool
