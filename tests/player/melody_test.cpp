/*
 * Drives a MelodyPlaylist by hand and checks which melodies it plays, in what order, and which
 * files it closes and deletes. A Rig joins the playlist to a fake window that records its calls;
 * run() starts the list and then sends successful-end notices, as a media device would. Videos
 * share that device, so tests pose as one by setting the window's video flag and open file name
 * before sending a notice.
 */
#include "player/Melody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/FakeHost.h"
#include "package/ShowPackage.h"

namespace show {
namespace {

// A media device that remembers what it played; plays succeed unless the file is bad.
class FakeMelodyWindow : public MelodyWindow {
 public:
  std::optional<std::string> extractMelody(int index) override {
    if (badMelodies.count(index)) return std::nullopt;
    return melodyFile(index);
  }
  std::string melodyFile(int index) override { return "SSSND" + std::to_string(index) + ".mp3"; }
  bool playMedia(const std::string& file) override {
    open = file;
    played.push_back(file);
    return true;
  }
  void closeMedia() override {
    ++closes;
    open.clear();
  }
  std::string mediaFileName() override { return open; }
  bool videoPlaying() override { return video; }
  void videoFinished() override {
    video = false;
    ++videosFinished;
  }
  void deleteFile(const std::string& path) override { deleted.push_back(path); }

  // The order of melodies played, as indices.
  std::vector<int> order() const {
    std::vector<int> r;
    // Skips the five letters of "SSSND"; stoi then stops at the dot, so "SSSND12.mp3" gives 12.
    for (const auto& f : played) r.push_back(std::stoi(f.substr(5)));
    return r;
  }

  std::set<int> badMelodies;
  // Set by playMedia and cleared by closeMedia; tests overwrite it to stand for a video's file.
  std::string open;
  std::vector<std::string> played, deleted;
  bool video = false;
  int closes = 0, videosFinished = 0;
};

struct Rig {
  // The playlist member is already constructed when this body runs, so the settings and the count
  // are filled in afterwards, but before run() starts the list.
  Rig(int count, bool loop, bool shuffle, bool mute = false) {
    settings.Loop = loop;
    settings.ShuffleMelody = shuffle;
    settings.Mute = mute;
    playlist.MelodyCount = count;
  }
  // Starts the list and lets `ends` melodies play to their end.
  std::vector<int> run(int ends) {
    playlist.start();
    for (int i = 0; i < ends; ++i) playlist.onMediaNotify(MediaNotify::Successful);
    return window.order();
  }
  fake::Log log;
  fake::FakeDesktop desktop{log};
  PlayerSettings settings;
  Random random{12345};
  FakeMelodyWindow window;
  // Declared last because members are built in declaration order and this one takes the window,
  // desktop, settings and random above it.
  MelodyPlaylist playlist{window, desktop, settings, random, 0};
};

TEST(Melody, InOrderWithAndWithoutLoop) {
  // The start plays one melody and each end one more, so six ends give seven entries, wrapping
  // from 2 to 0.
  EXPECT_EQ(Rig(3, true, false).run(6), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  Rig once(3, false, false);
  EXPECT_EQ(once.run(6), (std::vector<int>{0, 1, 2}));
  // The index keeps counting on ends that play nothing: from 0 at the start, six ends bring it to
  // 6.
  EXPECT_EQ(once.playlist.state.currentMelody, 6);
}

TEST(Melody, ShuffleWithLoopPlaysEachOncePerPass) {
  Rig r(4, true, true);
  const std::vector<int> order = r.run(11);  // three full passes
  // One start plus eleven ends makes twelve plays, three passes of four. It must hold before the
  // slices below are taken.
  ASSERT_EQ(order.size(), 12u);
  std::vector<std::vector<int>> passes;
  for (int p = 0; p < 3; ++p) {
    std::vector<int> pass(order.begin() + p * 4, order.begin() + p * 4 + 4);
    std::vector<int> sorted = pass;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "pass " << p;
    passes.push_back(pass);
  }
  // Two neighbouring passes may come out alike by chance; only three identical ones fail.
  EXPECT_FALSE(passes[0] == passes[1] && passes[1] == passes[2]);
}

TEST(Melody, ShuffleWithoutLoopThenSilenceForGood) {
  Rig r(3, false, true);
  const std::vector<int> order = r.run(5);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(r.playlist.state.currentMelody, -1);
  EXPECT_TRUE(r.playlist.state.melodyBagSpent);
  // A video ending later starts nothing either, and the slide timer still fires at once.
  r.window.video = true;
  r.window.open = "SSIMG.avi";
  r.playlist.onMediaNotify(MediaNotify::Successful);
  EXPECT_EQ(r.window.order().size(), 3u);
  EXPECT_EQ(r.window.videosFinished, 1);
}

TEST(Melody, OneRandomOfFour) {
  std::set<int> chosen;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    ShowPackage package;
    package.Header.MelodyCount = 4;
    package.Header.PlayOneRandom = true;
    // Start holds the original index times 100, so the survivor can still be identified after the
    // other melodies are dropped.
    for (int i = 0; i < 4; ++i) package.Melodies.push_back({i * 100, 100, 0, ".mp" + std::to_string(i)});
    Random random(seed);
    keepOneRandomMelody(package, [&](int n) { return random(n); });
    ASSERT_EQ(package.Header.MelodyCount, 1);
    chosen.insert(package.Melodies[0].Start / 100);
    for (bool loop : {true, false}) {
      Rig r(package.Header.MelodyCount, loop, false);
      // Whichever melody was kept, it is now number 0 of a list of one, so looping repeats 0.
      EXPECT_EQ(r.run(3), loop ? (std::vector<int>{0, 0, 0, 0}) : (std::vector<int>{0}));
    }
  }
  EXPECT_EQ(chosen.size(), 4u);  // every melody can be the one
}

TEST(Melody, MuteStaysSilentAlsoAfterVideo) {
  Rig r(3, true, false, true);
  r.run(0);
  EXPECT_TRUE(r.window.played.empty());
  r.window.video = true;
  r.window.open = "SSIMG.mpg";
  r.playlist.onMediaNotify(MediaNotify::Successful);
  EXPECT_TRUE(r.window.played.empty());
  EXPECT_EQ(r.window.videosFinished, 1);
  // Mute silences the melodies only: the video's end is still handled and its file deleted.
  EXPECT_EQ(r.window.deleted, (std::vector<std::string>{"SSIMG.mpg"}));
}

TEST(Melody, VideoInterruptingMelodyOneOfThree) {
  Rig r(3, false, false);
  r.run(1);  // melody 0 ended, melody 1 plays
  ASSERT_EQ(r.window.order(), (std::vector<int>{0, 1}));
  // The video item takes the device over (closed without a successful end).
  r.playlist.onMediaNotify(MediaNotify::Aborted);
  r.window.video = true;
  r.window.open = "SSIMG.avi";
  // Drops the entries from the start and the first melody, so the comparison below sees only what
  // the video's end causes.
  r.log.clear();
  r.playlist.onMediaNotify(MediaNotify::Successful);
  EXPECT_EQ(r.log, (fake::Log{"taskbar.hide", "taskbar.show"}));
  EXPECT_EQ(r.window.order(), (std::vector<int>{0, 1, 2}));
  // The interrupted melody 1 is not resumed; the list moves on to 2. Its file outlives the abort
  // and is deleted only once the video has ended, after the video's own file.
  EXPECT_EQ(r.window.deleted, (std::vector<std::string>{"SSSND0.mp3", "SSIMG.avi", "SSSND1.mp3"}));
}

TEST(Melody, OnlySuccessfulEndsMoveOn) {
  Rig r(3, true, false);
  r.run(0);
  for (MediaNotify n : {MediaNotify::Superseded, MediaNotify::Aborted, MediaNotify::Failure})
    r.playlist.onMediaNotify(n);
  EXPECT_EQ(r.window.order(), (std::vector<int>{0}));
  // These notices must not close the device either, as melody 0 still counts as the current one.
  EXPECT_EQ(r.window.closes, 0);
}

// A failure during a video finishes the video (or the show would stay on it for good),
// then the playlist goes on as after the video's end; stops and replacements do nothing.
TEST(Melody, FailingVideoIsFinishedLikeItsEnd) {
  Rig r(3, true, false);
  r.run(0);
  r.window.video = true;
  r.window.open = "SSIMG.avi";
  for (MediaNotify n : {MediaNotify::Superseded, MediaNotify::Aborted}) r.playlist.onMediaNotify(n);
  EXPECT_EQ(r.window.videosFinished, 0);
  r.playlist.onMediaNotify(MediaNotify::Failure);
  EXPECT_EQ(r.window.videosFinished, 1);
  EXPECT_FALSE(r.window.video);
  // After the failed video the list steps from melody 0 to 1, just as a successful end would make
  // it do.
  EXPECT_EQ(r.window.order(), (std::vector<int>{0, 1}));
}

TEST(Melody, BadMelodyStopsTheListUntilAVideoEnds) {
  Rig r(3, true, false);
  r.window.badMelodies = {1};
  r.run(1);
  EXPECT_EQ(r.window.order(), (std::vector<int>{0}));
  // The end of melody 0 steps to 1, whose extraction fails. The index stays there instead of
  // skipping ahead, so the next successful end, here a video's, leads to 2.
  EXPECT_EQ(r.playlist.state.currentMelody, 1);
  r.window.video = true;
  r.playlist.onMediaNotify(MediaNotify::Successful);
  EXPECT_EQ(r.window.order(), (std::vector<int>{0, 2}));
}

TEST(Melody, NoMelodiesNothingPlays) {
  for (bool shuffle : {false, true}) {
    Rig r(0, true, shuffle);
    // With a count of zero, neither the start nor the two end notices may play a file, in order or
    // shuffled, even though looping is on.
    r.run(2);
    EXPECT_TRUE(r.window.played.empty());
  }
}

}  // namespace
}  // namespace show
