// The saver's dealings with the rest of the desktop under Xvfb: a video item played through
// the media device and the show going on after it, F2 making the picture on the screen the
// wallpaper (the desktop's own setting through gsettings, or the root window), and the
// preview and a daemon's show living as long as the window they are drawn into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <iterator>
#include <thread>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, std::uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
std::string chunk(const std::string& id, const std::string& body) {
  std::string c = id;
  put32(c, std::uint32_t(body.size()));
  c += body;
  if (body.size() % 2) c.push_back('\0');
  return c;
}
std::string list(const std::string& type, const std::string& body) {
  return chunk("LIST", type + body);
}

// A motion-JPEG AVI (the usual AVI form): `frames` frames of one colour, width x height, at
// `fps`.
std::string solidAvi(int width, int height, int fps, int frames, QRgb colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPG", 95)) return {};
  const std::string frame(jpeg.constData(), std::size_t(jpeg.size()));
  const std::uint32_t frameBytes = std::uint32_t(frame.size());
  std::string avih;
  for (std::uint32_t v : {1000000u / std::uint32_t(fps), frameBytes * std::uint32_t(fps), 0u,
                          0x10u /* has an index */, std::uint32_t(frames), 0u, 1u, frameBytes,
                          std::uint32_t(width), std::uint32_t(height), 0u, 0u, 0u, 0u})
    put32(avih, v);
  std::string strh = "vidsMJPG";
  put32(strh, 0);
  put16(strh, 0);
  put16(strh, 0);
  for (std::uint32_t v : {0u, 1u, std::uint32_t(fps), 0u, std::uint32_t(frames), frameBytes, 0xFFFFFFFFu, 0u})
    put32(strh, v);
  for (int v : {0, 0, width, height}) put16(strh, std::uint16_t(v));
  std::string strf;
  put32(strf, 40);
  put32(strf, std::uint32_t(width));
  put32(strf, std::uint32_t(height));
  put16(strf, 1);
  put16(strf, 24);
  strf += "MJPG";
  put32(strf, std::uint32_t(width * height * 3));
  for (int i = 0; i < 4; ++i) put32(strf, 0);
  std::string movi, index;
  for (int f = 0; f < frames; ++f) {
    index += "00dc";
    put32(index, 0x10);  // key frame
    put32(index, std::uint32_t(4 + movi.size()));
    put32(index, frameBytes);
    movi += chunk("00dc", frame);
  }
  const std::string hdrl =
      list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
  return chunk("RIFF", "AVI " + hdrl + list("movi", movi) + chunk("idx1", index));
}

bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v " + program}, environment({})) == 0;
}

template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds timeout, std::chrono::milliseconds step = 100ms) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(step);
  }
  return pred();
}

bool reddish(QRgb p) {
  return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
}

struct Env {
  TempDir dir, tmp, home;
  std::vector<std::string> vars(std::vector<std::string> more = {}) const {
    more.insert(more.end(), {"TMPDIR=" + tmp.path.string(), "XDG_CONFIG_HOME=" + home.path.string(),
                             "XDG_DATA_HOME=" + home.path.string(), "HOME=" + home.path.string()});
    return more;
  }
};

// The plain show with a first slide that stays while the test works on it.
std::string steadyManifest() {
  std::string m = plainManifest();
  m.replace(m.find("\"Seconds\": 1,"), 13, "\"Seconds\": 60,");
  return m;
}

struct VideoCase {
  const char* name;
  const char* file;
  bool playable = true;  // false: the file holds no video at all
  std::vector<std::string> encoder = {"-c:v", "mpeg1video", "-q:v", "2"};  // ffmpeg's, for clips it makes
};

class VideoItem : public ::testing::TestWithParam<VideoCase> {};

// A two-second red clip as the first item: it plays full screen, its end moves the show on
// to the picture after it, and a key still ends the show at once. A clip that cannot be
// played is passed over the same way.
TEST_P(VideoItem, PlaysAndTheShowGoesOnAfterIt) {
  const VideoCase c = GetParam();
  Env e;
  const fs::path clip = e.dir.path / c.file;
  if (!c.playable) {
    // A phone clip cut short: a container's first box and nothing after it.
    std::ofstream(clip, std::ios::binary)
        << (std::string(c.file).ends_with(".avi") ? std::string("RIFF\x10\0\0\0AVI not a video at all", 29)
                                                  : std::string("\0\0\0\x20"
                                                                "ftypisom\0\0\2\0isomiso2avc1mp41",
                                                                32));
  } else if (std::string(c.file).ends_with(".avi")) {
    const std::string avi = solidAvi(160, 120, 10, 20, qRgb(230, 20, 20));
    ASSERT_FALSE(avi.empty()) << "no JPEG writer";
    std::ofstream(clip, std::ios::binary) << avi;
  } else {
    if (!onPath("ffmpeg")) GTEST_SKIP() << "no ffmpeg to make a clip with";
    std::vector<std::string> make = {
        "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0xE61414:s=160x120:d=2:r=25"};
    make.insert(make.end(), c.encoder.begin(), c.encoder.end());
    make.insert(make.end(), {"-y", clip.string()});
    std::string log;
    ASSERT_EQ(runProgram(make, environment({}), &log), 0) << log;
  }
  const fs::path show = packShow(e.dir.path, std::string(R"({
  "header": { "Seconds": 1, "Stretch": 1, "EffectSpeed": 10, "BackColor": "#000000", "BackColor2": "#000000",
              "GradientStyle": 0, "Loop": true, "ExitMouseMove": true, "ExitMouseButton": true,
              "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Video Test", "Effect": [1] },
  "items": [ ")") + c.file + R"(", "sunrise.jpg" ]
})");
  ASSERT_FALSE(show.empty());
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  // What the saver says on its standard error goes to a file: nothing, for a clip that plays.
  const fs::path said = e.dir.path / "stderr.txt";
  Child saver({"sh", "-c", "exec \"$0\" /s 2>\"$1\"", show.string(), said.string()}, x.env(e.vars()));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  QImage shot;
  if (c.playable) {
    EXPECT_TRUE(waitFor([&] { return reddish((shot = x.screenshot()).pixel(320, 240)); }, 3s))
        << "the clip is not on the screen";
  } else {
    // Passed over at once: the picture after it comes with the first transition, not after
    // a black slide.
    EXPECT_TRUE(waitFor([&] { return qGray((shot = x.screenshot()).pixel(320, 240)) > 128; }, 2500ms))
        << "the clip that cannot be played held the show up";
  }
  // After the clip (2 s) and the slide time the picture after it comes in; the bright
  // sunrise shows in the middle.
  EXPECT_TRUE(waitFor([&] { return qGray((shot = x.screenshot()).pixel(320, 240)) > 128; }, 8s))
      << "the show did not go on after the clip";
  EXPECT_TRUE(saver.running());
  ASSERT_EQ(x.xdotool({"key", "a"}), 0);
  const auto status = saver.wait(3s);
  ASSERT_TRUE(status.has_value()) << "the key did not end the show";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(e.tmp.path).empty());
  if (c.playable) {
    std::ifstream in(said);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "saver: the show is running; a key press, a click or moving the mouse ends it\n")
        << "codec chatter";
  }
}

// A clip after a picture: the picture stays on the screen until the clip's first picture
// replaces it, with no black while the media device starts.
TEST(VideoItemGap, ThePictureStaysUntilTheClipsFirstPicture) {
  Env e;
  if (!onPath("ffmpeg")) GTEST_SKIP() << "no ffmpeg to make a clip with";
  std::string log;
  // A phone clip (H.264 in MP4), slower to start than motion-JPEG.
  ASSERT_EQ(runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0xE61414:s=640x480:d=3:r=30",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-y", (e.dir.path / "clip.mp4").string()},
                       environment({}), &log),
            0)
      << log;
  const fs::path show = packShow(e.dir.path, R"({
  "header": { "Seconds": 1, "Stretch": 1, "EffectSpeed": 10, "BackColor": "#000000", "BackColor2": "#000000",
              "GradientStyle": 0, "Loop": true, "ExitMouseMove": true, "ExitMouseButton": true,
              "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Video Gap Test", "Effect": [1] },
  "items": [ "sunrise.jpg", "clip.mp4" ]
})");
  ASSERT_FALSE(show.empty());
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  Child saver({show.string(), "/s"}, x.env(e.vars()));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  ASSERT_TRUE(waitFor([&] { return qGray(x.screenshot().pixel(320, 240)) > 128; }, 5s)) << "no picture";
  // From the picture to the clip, every screen seen has one or the other in the middle.
  bool dark = false, red = false;
  const auto until = std::chrono::steady_clock::now() + 8s;
  while (!red && std::chrono::steady_clock::now() < until) {
    const QRgb middle = x.screenshot().pixel(320, 240);
    red = reddish(middle);
    if (!red && qGray(middle) <= 128) dark = true;
  }
  EXPECT_TRUE(red) << "the clip did not come";
  EXPECT_FALSE(dark) << "the screen went dark before the clip's first picture";
  ASSERT_EQ(x.xdotool({"key", "a"}), 0);
  EXPECT_TRUE(saver.wait(3s).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoItem,
    ::testing::Values(
        VideoCase{"avi", "clip.avi"}, VideoCase{"mpeg", "clip.mpg"}, VideoCase{"broken", "clip.avi", false},
        // Phone clips: H.264 in MP4, VP9 in WebM, H.265 in QuickTime, and an MP4 cut short.
        VideoCase{"h264", "clip.mp4", true, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "30"}},
        VideoCase{"vp9", "clip.webm", true, {"-c:v", "libvpx-vp9", "-b:v", "100k"}},
        VideoCase{"hevcMov",
                  "clip.mov",
                  true,
                  {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params", "log-level=error"}},
        VideoCase{"brokenMp4", "clip.mp4", false}),
    [](const auto& info) { return std::string(info.param.name); });

// F2 with the keyboard exit on: the picture becomes the wallpaper file in the user's data
// folder, the desktop's setting is made with an argument list (a folder name full of shell
// characters stays one argument and runs nothing), and the show goes on.
TEST(Wallpaper, F2WritesTheFileAndSetsGnomesBackgroundWithoutAShell) {
  Env e;
  const fs::path show = packShow(e.dir.path, steadyManifest());
  ASSERT_FALSE(show.empty());
  // A gsettings that writes down its arguments, one per line, each call ending in "--".
  const fs::path bin = e.dir.path / "bin";
  fs::create_directories(bin);
  const fs::path calls = e.dir.path / "gsettings.log";
  {
    std::ofstream stub(bin / "gsettings");
    stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << calls.string()
         << "'; done\necho -- >> '" << calls.string() << "'\n";
  }
  ::chmod((bin / "gsettings").c_str(), 0755);
  const fs::path data = e.home.path / "data $(touch pwned); `touch pwned2`";
  const fs::path pwnedDir = e.dir.path;
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  const char* path = std::getenv("PATH");
  auto vars =
      e.vars({"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"), "XDG_CURRENT_DESKTOP=GNOME"});
  vars.push_back("XDG_DATA_HOME=" + data.string());  // replaces the one above
  Child saver({show.string(), "/s"}, x.env(vars));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  // F2 acts on the picture on the screen: wait for the bright sunrise.
  ASSERT_TRUE(waitFor([&] { return qGray(x.screenshot().pixel(320, 240)) > 128; }, 10s));
  ASSERT_EQ(x.xdotool({"key", "F2"}), 0);

  const fs::path file = data / "Pavonetrix" / "Screen Saver Wallpaper.bmp";
  EXPECT_TRUE(waitFor([&] { return fs::exists(calls) && fs::file_size(calls) > 0 && fs::exists(file); }, 5s));
  const QImage wallpaper(QString::fromStdString(file.string()), "BMP");
  EXPECT_FALSE(wallpaper.isNull()) << "a BMP file";
  std::this_thread::sleep_for(500ms);  // all three settings written, the key back up
  EXPECT_TRUE(saver.running()) << "neither F2 nor its release ends the show";
  std::ifstream in(calls);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "set");
  EXPECT_EQ(lines[1], "org.gnome.desktop.background");
  EXPECT_EQ(lines[2], "picture-uri");
  EXPECT_EQ(lines[3].rfind("file://", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("Screen%20Saver%20Wallpaper.bmp"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], "--") << "the address is one argument";
  const std::vector<std::string> options = {"set", "org.gnome.desktop.background", "picture-options",
                                            "stretched", "--"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), options.begin(), options.end()), lines.end())
      << "a stretched show gives a stretched wallpaper";
  for (const char* name : {"pwned", "pwned2"}) {
    EXPECT_FALSE(fs::exists(pwnedDir / name) || fs::exists(fs::current_path() / name))
        << "a shell ran: " << name;
  }

  ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
  const auto status = saver.wait(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
}

// Without a known desktop the picture becomes the X root window's background: once the show
// has ended, the bare screen shows it.
TEST(Wallpaper, F2WithoutADesktopSettingPaintsTheRootWindow) {
  Env e;
  const fs::path show = packShow(e.dir.path, steadyManifest());
  ASSERT_FALSE(show.empty());
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  Child saver({show.string(), "/s"}, x.env(e.vars()));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  ASSERT_TRUE(waitFor([&] { return qGray(x.screenshot().pixel(320, 240)) > 128; }, 10s));
  ASSERT_EQ(x.xdotool({"key", "F2"}), 0);
  EXPECT_TRUE(
      waitFor([&] { return fs::exists(e.home.path / "Pavonetrix" / "Screen Saver Wallpaper.bmp"); }, 5s));
  // The background is announced on the root window for other programs.
  EXPECT_TRUE(waitFor(
      [&] {
        std::string property;
        runProgram({"xprop", "-root", "_XROOTPMAP_ID"}, x.env(), &property);
        return property.find("pixmap id") != std::string::npos;
      },
      5s));
  ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(saver.wait(3s).has_value());
  // The bright sunrise, stretched over the empty screen.
  EXPECT_TRUE(waitFor([&] { return qGray(x.screenshot().pixel(320, 240)) > 128; }, 2s));
}

TEST(Preview, EndsWhenItsHostWindowIsDestroyed) {
  Env e;
  std::string manifest = plainManifest();
  manifest.insert(manifest.rfind('}'), R"(, "preview": "preview.bmp")");
  const fs::path show = packShow(e.dir.path, manifest);
  ASSERT_FALSE(show.empty());
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  HostWindow host(x.display());
  ASSERT_NE(host.id(), 0u);
  Child saver({show.string(), "/p", std::to_string(host.id())}, x.env(e.vars()));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s))
      << (saver.running() ? "the preview runs without a window"
                          : "the preview ended with status " + std::to_string(*saver.wait(0s)));
  // The preview sits in the host window's corner: not the host's white any more there.
  EXPECT_TRUE(waitFor([&] { return x.screenshot().pixel(100 + 76, 100 + 56) != qRgb(255, 255, 255); }, 3s));
  EXPECT_EQ(x.screenshot().pixel(100 + 250, 100 + 150), qRgb(255, 255, 255)) << "only 152 x 112 of it";
  std::this_thread::sleep_for(700ms);
  ASSERT_TRUE(saver.running()) << "the preview lives as long as its host window";
  host.destroy();
  const auto status = saver.wait(3s);
  ASSERT_TRUE(status.has_value()) << "the preview outlived its host window";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(e.tmp.path).empty());
}

// xscreensaver's --window-id: the show draws into the given window, follows its size when
// the daemon changes it, and ends when the window is destroyed.
TEST(hosted, ShowFollowsItsWindowsSizeAndEndsWithIt) {
  Env e;
  const fs::path show = packShow(e.dir.path, plainManifest());
  ASSERT_FALSE(show.empty());
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  HostWindow host(x.display());
  ASSERT_NE(host.id(), 0u);
  Child saver({show.string(), "--window-id", std::to_string(host.id())}, x.env(e.vars()));
  // The sunrise's dark blue sky at the host window's far corner, not the host's white.
  auto sky = [&](int px, int py) {
    const QRgb p = x.screenshot().pixel(px, py);
    return qBlue(p) > 100 && qRed(p) < 100;
  };
  EXPECT_TRUE(waitFor([&] { return sky(100 + 290, 100 + 190); }, 10s)) << "the show is not in its window";
  EXPECT_FALSE(sky(100 + 450, 100 + 320)) << "nor beyond it";
  host.resize(500, 350);
  EXPECT_TRUE(waitFor([&] { return sky(100 + 490, 100 + 340); }, 3s))
      << "the show did not follow the new size";
  ASSERT_TRUE(saver.running());
  host.destroy();
  const auto status = saver.wait(3s);
  ASSERT_TRUE(status.has_value()) << "the show outlived its window";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(e.tmp.path).empty());
}

}  // namespace
}  // namespace shelltest
