// showtool render: the main saver without a screen. Loads a show, starts it and runs its
// timers, media and transitions in simulated time, writing the screen after every slide
// change (and every frame when asked) and a trace of every event.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Command.h"
#include "app/HackOptions.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/SystemMemory.h"
#include "platform/TempFolder.h"
#include "app/headless/HeadlessHost.h"
#include "app/headless/HeadlessSaverShell.h"
#include "platform/posix/SettingsFile.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// Turns the command line into a RenderRequest, then drives a HeadlessShow through simulated time
// and saves its screens as numbered PNG files. run() calls parseRequest(), which fills and checks
// the request, and then render(), which opens the files, picks the settings store and owns the
// show. The pictures are written by callbacks while the show runs; they share a failure flag and a
// screen counter with the stop test that ends the run. The callbacks have to be in place before
// the show is started, and the stores, counters and text renderer have to outlive it.
const char kHelp[] =
    "usage: showtool render SHOW --size WxH --out DIR [--time SECONDS] [--monitors 1|2]\n"
    "                       [--settings FILE] [--seed N] [--trace FILE] [--every-frame]\n"
    "                       [--media-seconds N] [--slides K] [--folder DIR ...]\n"
    "                       [--input SCRIPT] [--password accept|refuse] [--cursor X,Y]\n"
    "\n"
    "Runs the show's main saver on a W x H headless screen in simulated time: the start\n"
    "(ReadData, StartShow), then its slide timer, media and transitions for SECONDS\n"
    "(default 60; a 5-second slide costs no real time). Writes DIR/screen_0001.png, ...: the\n"
    "main display after the first frame and after each slide change has finished (its\n"
    "transition's final copy, the plain copy, or the start of a video, whose panel shows as\n"
    "a dark test card). With --monitors 2 also DIR/mirror_0001.png, ... for the mirror\n"
    "display at the same moments.\n"
    "\n"
    "  --every-frame       also write every presented transition frame and every frame of a\n"
    "                      moving picture (60 per simulated second): frame_00001.png, ...\n"
    "                      (main display) and mirror_frame_00001.png, ... (mirror)\n"
    "  --trace FILE        one line per event: MS EVENT ARGS..., MS the simulated\n"
    "                      milliseconds. Events: load INDEX, desktop-shot, transition\n"
    "                      EFFECTID STEPS, timer INTERVAL, timer off, media-open FILE,\n"
    "                      media-play, media-close, media-notify successful|superseded|\n"
    "                      aborted|failure, melody INDEX, file-write NAME, file-delete NAME,\n"
    "                      motion-start MS X Y W H X Y W H (a picture starts to move for MS\n"
    "                      milliseconds from the first window to the second, in the decoded\n"
    "                      picture's pixels), motion X Y W H (each of its frames' window),\n"
    "                      photo PATH (a followed photo or clip goes up), photo-skip PATH\n"
    "                      (it could not be read and is passed over)\n"
    "  --settings FILE     the typed settings file to read over the package's defaults\n"
    "                      (default: none, the package's defaults only)\n"
    "  --seed N            fixes the random generator (default: from the clock)\n"
    "  --media-seconds N   how long each melody and video plays (default 10)\n"
    "  --slides K          stop after K screens\n"
    "  --folder DIR        the show follows DIR (repeatable), as with the player's --folder\n"
    "                      flag: its pictures and clips replace the show's own items (or\n"
    "                      join them, with FolderJoin 1 in --settings). Before the first\n"
    "                      slide the render waits, in real time, for the folders' first\n"
    "                      photo and until the number found stops growing for 0.3 s (5 s\n"
    "                      at most), and every slide change waits for its photo: the same\n"
    "                      folders and --seed render the same screens. Nothing is kept in\n"
    "                      the user's cache (no index, no place in the cycle)\n"
    "  --input SCRIPT      feeds input to the exit rules at simulated times, one event a\n"
    "                      line: AT_MS key down|up NAME (A, ESCAPE, F1, F2 ...), AT_MS mouse\n"
    "                      move X Y, AT_MS mouse down left|right|middle, AT_MS activate.\n"
    "                      The trace then adds: input EVENT, finish yes|no, password\n"
    "                      accept|refuse, shell-open URL, shell-refused URL, wallpaper FILE\n"
    "                      MODE (the file is written into DIR), close (the render stops)\n"
    "  --password accept|refuse  a password is set and the check answers so (default:\n"
    "                      no password)\n"
    "  --cursor X,Y        where the pointer is when the show appears (default 0,0)\n"
    "\n"
    "A show that cannot be loaded prints the loader's message on standard error; exit 1.\n";

// Returns the status as well as printing, so a caller can report and leave in one statement.
// render() uses it too for a script, folder, trace file or folder flag it cannot use, so those
// exit with 2 rather than 1.
int usageError(const std::string& what) {
  std::fprintf(stderr, "showtool render: %s\n(see showtool render --help)\n", what.c_str());
  return 2;
}

// The star in the format takes its width from digits: ("screen", 7, 4) gives screen_0007.png. The
// width is a minimum, so 12345 with 4 digits is still printed whole, and snprintf cuts an overlong
// name instead of running past buf.
std::string numbered(const char* prefix, long n, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%0*ld.png", prefix, digits, n);
  return buf;
}

// The saved options of a render without --settings: none.
class NoSettings final : public show::SettingsStore {
 public:
  // Success with an empty optional means that nothing is stored, which a caller can tell apart
  // from a read that failed.
  show::Result<std::optional<show::SettingsValues>> read(const std::string&) override {
    return std::optional<show::SettingsValues>();
  }
  // Fails openly, so that a caller is not led to believe its options were kept.
  show::Status write(const std::string&, const show::SettingsValues&) override {
    return show::fail("a render saves no options");
  }
};

// What the command line asks for.
struct RenderRequest {
  // Empty means not given. parseRequest() insists on showPath and outDir; the other two are
  // optional.
  std::string showPath, outDir, settingsPath, tracePath;
  // A width of 0 marks a missing --size.
  int width = 0, height = 0;
  // The -1 defaults lie outside what the parser accepts, so they cannot be mistaken for typed
  // values: slides -1 means no limit, and seed -1 means take one from the clock.
  long long seconds = 60, monitors = 1, mediaSeconds = 10, slides = -1, seed = -1;
  bool everyFrame = false;
  std::string inputPath;
  // Three states: empty for no password at all, true for a check that accepts, false for one that
  // refuses.
  std::optional<bool> passwordAccepts;
  show::ScreenPoint cursor;
  std::vector<std::string> folderFlags;  // "--folder", DIR, ... as the player takes them
};

// Reads the command line into `r`; 0 when it is complete, else the exit status of a usage
// error (already reported).
int parseRequest(const Args& args, RenderRequest& r) {
  // The names bind to the members by position, so this list and the one in render() must follow
  // the declaration order of RenderRequest. A new or moved field needs both lists changed; two
  // swapped neighbours of the same type would still compile and silently trade values.
  auto& [showPath, outDir, settingsPath, tracePath, width, height, seconds, monitors, mediaSeconds, slides,
         seed, everyFrame, inputPath, passwordAccepts, cursor, folderFlags] = r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. A leading dash is no obstacle, which is what lets --cursor take -5,10.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // Both bounds are inclusive and are tested only once the text has parsed. On a range failure
    // out may already hold the rejected number, so callers must return at once, as they all do.
    auto number = [&](long long& out, long long lo, long long hi) {
      std::string v;
      return value(v) && parseInt(v, out) && out >= lo && out <= hi;
    };
    std::string v;
    if (a == "--size") {
      if (!value(v) || !parseSize(v, width, height)) return usageError("--size wants WxH, e.g. 1920x1080");
    } else if (a == "--out") {
      if (!value(outDir)) return usageError("--out wants a folder");
    } else if (a == "--time") {
      if (!number(seconds, 0, 100000000)) return usageError("--time wants whole seconds");
    } else if (a == "--monitors") {
      if (!number(monitors, 1, 2)) return usageError("--monitors wants 1 or 2");
    } else if (a == "--settings") {
      if (!value(settingsPath)) return usageError("--settings wants a file");
    } else if (a == "--seed") {
      // The upper bound is the largest 32-bit value, so the later cast to uint32_t loses nothing.
      if (!number(seed, 0, 0xFFFFFFFFll)) return usageError("--seed wants a number 0..4294967295");
    } else if (a == "--trace") {
      if (!value(tracePath)) return usageError("--trace wants a file");
    } else if (a == "--every-frame") {
      everyFrame = true;
    } else if (a == "--media-seconds") {
      // The bound keeps the later conversion within an int: 1000000 seconds become 1000000000 ms,
      // below the limit of 2147483647.
      if (!number(mediaSeconds, 0, 1000000)) return usageError("--media-seconds wants whole seconds");
    } else if (a == "--slides") {
      if (!number(slides, 1, 100000000)) return usageError("--slides wants a positive number");
    } else if (a == "--folder") {
      if (!value(v)) return usageError("--folder wants a folder");
      std::error_code ec;
      // With the error_code overload a path that cannot be examined counts as no folder instead of
      // throwing.
      if (!fs::is_directory(fs::u8path(v), ec)) return usageError("--folder " + v + ": no such folder");
      // The flag is stored along with its folder because parseHackOptions() is given this list as
      // a command line. Two --folder options leave four entries, in the order typed.
      folderFlags.insert(folderFlags.end(), {a, v});
    } else if (a == "--input") {
      if (!value(inputPath)) return usageError("--input wants a script file");
    } else if (a == "--password") {
      if (!value(v) || (v != "accept" && v != "refuse"))
        return usageError("--password wants accept or refuse");
      passwordAccepts = v == "accept";
    } else if (a == "--cursor") {
      long long cx = 0, cy = 0;
      // A missing value is folded into npos, so one test covers both no value and no comma. For
      // 12,-5 the comma is at index 2, which gives cx 12 and cy -5. The range limits keep the
      // casts to int exact.
      const auto comma = value(v) ? v.find(',') : std::string::npos;
      if (comma == std::string::npos || !parseInt(v.substr(0, comma), cx) ||
          !parseInt(v.substr(comma + 1), cy) || cx < -100000 || cy < -100000 || cx > 100000 || cy > 100000)
        return usageError("--cursor wants X,Y");
      cursor = {int(cx), int(cy)};
    } else if (!a.empty() && a[0] == '-') {
      // Comes after all known options, so what still starts with a dash is reported as an option
      // and not taken for the show's name.
      return usageError("unknown option " + a);
    } else if (showPath.empty()) {
      showPath = a;
    } else {
      return usageError("one show only");
    }
  }
  if (showPath.empty()) return usageError("no show given");
  if (width == 0) return usageError("--size is required");
  if (outDir.empty()) return usageError("--out is required");

  return 0;
}

// Runs the show the request names and writes its screens.
int render(const RenderRequest& r) {
  const auto& [showPath, outDir, settingsPath, tracePath, width, height, seconds, monitors, mediaSeconds,
               slides, seed, everyFrame, inputPath, passwordAccepts, cursor, folderFlags] = r;
  // The script is read and parsed before the output folder is made or the trace file emptied, so a
  // bad script leaves earlier results alone.
  std::vector<show::ScriptEvent> script;
  if (!inputPath.empty()) {
    std::ifstream in(inputPath, std::ios::binary);
    if (!in) return usageError("cannot read " + inputPath);
    const std::string textOfScript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = show::parseInputScript(textOfScript);
    if (!parsed.ok()) return usageError(parsed.error());
    script = std::move(parsed.value());
  }

  std::error_code ec;
  fs::create_directories(outDir, ec);
  // The result of create_directories is not consulted; what counts is whether the folder is there
  // afterwards, so one that already existed is fine.
  if (!fs::is_directory(outDir)) return usageError("cannot create " + outDir);
  std::ofstream traceFile;
  if (!tracePath.empty()) {
    traceFile.open(tracePath, std::ios::trunc);
    if (!traceFile) return usageError("cannot write " + tracePath);
  }
  auto temp = show::getTempFolder();
  if (!temp.ok()) {
    std::fprintf(stderr, "showtool render: %s\n", temp.error().c_str());
    return 1;
  }
  show::returnLargeBlocksToSystem();
  show::ensureQtGui();
  show::QtTextRenderer text;
  std::optional<show::SettingsFile> store;
  if (!settingsPath.empty()) store.emplace(show::SettingsFile::singleFile(settingsPath));
  // The folders override the stored ones, as the player's flags do.
  NoSettings none;
  // The stores are declared before the show because options carries plain pointers to them, and
  // locals are destroyed in reverse order.
  std::optional<show::OverriddenSettings> followed;
  if (!folderFlags.empty()) {
    auto flags = show::parseHackOptions(folderFlags);
    if (!flags.ok()) return usageError(flags.error());
    // Wraps the settings file if there is one, else the empty store. The cast gives both arms of
    // the conditional the same base type, without which it would not compile.
    followed.emplace(store ? static_cast<show::SettingsStore&>(*store) : none, flags.value().overrides);
  }

  show::HeadlessShowOptions options;
  options.width = width;
  options.height = height;
  options.monitors = int(monitors);
  // The test is >= 0 because 0 is a seed the user may ask for. Otherwise the low 32 bits of the
  // clock's tick count serve, so runs differ.
  options.seed = seed >= 0 ? std::uint32_t(seed)
                           : std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  options.mediaMs = int(mediaSeconds * 1000);
  options.store = store ? &*store : nullptr;
  // The later assignment wins: with --folder the overriding store replaces the plain one. With
  // neither --folder nor --settings the pointer stays null.
  if (followed) options.store = &*followed;
  options.tempFolder = temp.value();
  options.cacheBudget = show::PictureCache::defaultBudget(show::physicalMemoryBytes());
  options.cursor = cursor;
  options.passwordAccepts = passwordAccepts;
  options.wallpaperFolder = outDir;

  // Set by the first picture that cannot be written. From then on write() does nothing, stop()
  // holds and the exit status is 1, so a full disk gives one message rather than one for each
  // frame.
  bool failed = false;
  long screens = 0;
  auto write = [&](const show::Bitmap32& b, const std::string& name) {
    if (failed) return;
    if (auto s = show::writePng(b, (fs::path(outDir) / name).string()); !s.ok()) {
      std::fprintf(stderr, "showtool render: %s\n", s.error().c_str());
      failed = true;
    }
  };
  // Outlive the show, whose recording handlers run until its end.
  long frames = 0, mirrorFrames = 0;
  show::HeadlessShow player(options, text);
  // Set before start(), so that lines traced during loading reach the file as well.
  if (traceFile.is_open()) player.traceLine = [&](const std::string& line) { traceFile << line << '\n'; };
  show::HeadlessSaverShell& shell = player.shell();
  // The slide handlers are attached here because the SlideShow they belong to is only handed over
  // once the show has loaded.
  player.onShowLoaded = [&](show::SlideShow& slideShow) {
    slideShow.onSlideShown = [&] {
      // Counted before writing, so numbering starts at 0001. The mirror reuses the number, which
      // makes screen_0003.png and mirror_0003.png the same moment; with no mirror the pointer is
      // null and only the screen is written.
      ++screens;
      write(player.screenPicture(), numbered("screen", screens, 4));
      if (auto* m = shell.mirror()) write(m->bitmap(), numbered("mirror", screens, 4));
    };
    if (!everyFrame) return;
    // Frames go to disk as they are delivered. The screen and the mirror count theirs separately,
    // so equal frame numbers need not mean the same moment.
    shell.screen().startRecording(false,
                                  [&](int, const show::Bitmap32& screen, const std::vector<show::Rect>&) {
                                    write(screen, numbered("frame", ++frames, 5));
                                  });
    if (auto* m = shell.mirror())
      m->startRecording(false, [&](int, const show::Bitmap32& screen, const std::vector<show::Rect>&) {
        write(screen, numbered("mirror_frame", ++mirrorFrames, 5));
      });
  };

  if (!player.start(showPath)) {
    // The message box's line breaks, as a terminal writes them.
    std::string message;
    // Drops the carriage returns and keeps the line feeds.
    for (const char* c = show::kLoaderFailureMessage; *c; ++c)
      if (*c != '\r') message += *c;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fprintf(stderr, "showtool render: %s: %s\n", showPath.c_str(), player.loadError().c_str());
    return 1;
  }
  // Three things end a run early: a failed write, enough screens, or a closed show. The slides > 0
  // guard keeps the default of -1 from stopping at once, since screens >= -1 holds from the start.
  auto stop = [&] { return failed || (slides > 0 && screens >= slides) || player.closed(); };
  for (const show::ScriptEvent& e : script) {
    // An event exactly at the end still counts: with 60 seconds, 60000 is fed and 60001 is not.
    // The break also drops everything listed after the first late event.
    if (e.atMs > seconds * 1000) break;
    // Time is brought up to the event before it is fed, so the show receives it in the state it
    // has at that moment. The second stop test keeps input from a show that ended on the way.
    player.runUntil(e.atMs, stop);
    if (stop()) break;
    player.feed(e);
  }
  // Covers the time after the last event, or the whole run when there is no script.
  player.runUntil(seconds * 1000, stop);
  // Precedes the flush and the check of failed, so anything the ending traces or writes is still
  // taken into account.
  player.finish();
  if (traceFile.is_open()) traceFile.flush();
  if (failed) return 1;
  std::printf("%ld screens\n", screens);
  return 0;
}

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  RenderRequest request;
  // Zero means go on; any other value is already the exit status.
  if (int status = parseRequest(args, request)) return status;
  return render(request);
}

ShowtoolCommand reg("render", "run a show headless in simulated time and write its screens", run);

}  // namespace
}  // namespace showtool
