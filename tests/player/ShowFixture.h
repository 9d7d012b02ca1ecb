// Small shows for the player tests: solid-colour BMP pictures (so a screen's centre pixel
// says which item it shows), a uniform background, and a headless player to run them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeText.h"
#include "graphics/BmpWriter.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"
#include "app/headless/HeadlessPlayer.h"
#include "platform/qt/QtRuntime.h"

namespace show {

inline const Pixel kItemColours[] = {rgb(220, 40, 40),  rgb(40, 200, 60),  rgb(50, 80, 230),
                                     rgb(240, 220, 30), rgb(200, 60, 200), rgb(30, 210, 210),
                                     rgb(250, 140, 20), rgb(120, 120, 120)};
inline constexpr std::uint32_t kBackColorRef = 0x00302010;  // rgb(0x10, 0x20, 0x30)
inline constexpr Pixel kBackground = rgb(0x10, 0x20, 0x30);

inline std::string bmpOf(const Bitmap32& b) {
  const auto bytes = encodeBmp24(b);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string solidBmp(int w, int h, Pixel p) {
  return bmpOf(Bitmap32(w, h, p));
}

struct TestDir {
  std::filesystem::path path;
  TestDir() {
    std::string t = (std::filesystem::temp_directory_path() / "player-test-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TestDir() { std::filesystem::remove_all(path); }
};

// A writer preset with n solid-colour items 40 x 30, Seconds 5, stretched to the screen,
// no effects, uniform background, no melodies.
inline PackageWriter solidShow(int n) {
  PackageWriter w;
  w.Header.Seconds = 5;
  w.Header.Stretch = 1;
  w.Header.EffectSpeed = 10;
  w.Header.BackColor = w.Header.BackColor2 = kBackColorRef;
  w.Header.GradientStyle = 1;
  w.Texts[0] = "Player test show";
  for (int k = 0; k < n; ++k) {
    PackageWriter::Item item;
    item.Record.Ext = ".bmp";
    item.Data = solidBmp(40, 30, kItemColours[k % 8]);
    w.Items.push_back(item);
  }
  return w;
}

// Runs a show on the headless player and records what happened.
struct PlayerRun {
  TestDir dir;
  FakeText text;
  std::unique_ptr<HeadlessPlayer> player;
  std::vector<std::string> trace;
  std::vector<Bitmap32> screens;  // at every slide change
  std::vector<Bitmap32> mirrors;
  long decodes = 0;
  long decodesIntoRecycled = 0;  // the read-ahead worker's decodes into a picture the cache let go

  explicit PlayerRun(const PackageWriter& w, HeadlessPlayerOptions o = {}) {
    ensureQtGui();
    const auto show = dir.path / "show.scr";
    const auto player = dir.path / "player";
    std::ofstream(player) << "player program";
    const Status s = w.write(show, player);
    EXPECT_TRUE(s.ok()) << s.error();
    std::filesystem::create_directory(dir.path / "tmp");
    o.tempFolder = dir.path / "tmp";
    this->player = std::make_unique<HeadlessPlayer>(
        o, text,
        [this](const std::string& path, PictureSize max) {
          ++decodes;
          return readPicture(path, max);
        },
        [this](const std::string& path, PictureSize max, Bitmap32& out) {
          ++decodes;
          if (out.capacityBytes() > 0) ++decodesIntoRecycled;
          return readPictureInto(path, out, max);
        });
    this->player->traceLine = [this](const std::string& line) { trace.push_back(line); };
    this->player->window().onSlideShown = [this] {
      screens.push_back(this->player->screenPicture());
      if (auto* m = this->player->mirror()) mirrors.push_back(m->bitmap());
    };
    loaded = this->player->load(show);
  }
  bool loaded = false;
  // The player goes first: its close still traces into the members above.
  ~PlayerRun() { player.reset(); }

  void run(std::int64_t ms) {
    player->start();
    player->runUntil(ms);
  }
  // The trace lines that start with `event` (after the time).
  [[nodiscard]] std::vector<std::string> events(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& line : trace) {
      const auto space = line.find(' ');
      if (line.compare(space + 1, event.size(), event) == 0) out.push_back(line);
    }
    return out;
  }
};

inline Pixel centre(const Bitmap32& b) {
  return b.pixel(b.width() / 2, b.height() / 2);
}

}  // namespace show
