// A show that follows folders: the photos replace the show's own items or join them, the own
// items stand in while no photo is known, a photo that cannot be read is passed over without
// a gap or a busy loop, and a slow folder never holds up the slide tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "ShowFixture.h"
#include "player/PhotoSource.h"

namespace show {
namespace {

namespace fs = std::filesystem;

const Pixel kPhotoColours[] = {rgb(100, 30, 0), rgb(0, 100, 30), rgb(30, 0, 100), rgb(160, 160, 40)};

// A source over a fixed list, in its order. `known` false: it knows no photo yet.
// `keepsOffering`: passed-over photos keep coming (a source that never learns).
class FakePhotos final : public PhotoSource {
 public:
  std::vector<Photo> photos;
  bool known = true;
  bool keepsOffering = false;
  std::vector<std::string> passedOver;
  int asked = 0;
  bool started = false;

  void start() override { started = true; }
  std::optional<Photo> next() override {
    ++asked;
    if (!known) return std::nullopt;
    for (std::size_t tried = 0; tried < photos.size(); ++tried) {
      const Photo& p = photos[at_++ % photos.size()];
      if (keepsOffering || !left_.count(p.path)) return p;
    }
    return std::nullopt;
  }
  void passOver(const std::string& path) override {
    passedOver.push_back(path);
    left_.insert(path);
  }
  std::size_t count() const override { return known ? photos.size() - left_.size() : 0; }
  void stop() override {}

 private:
  std::size_t at_ = 0;
  std::set<std::string> left_;
};

// Photos on disk: solid-colour pictures, and files that are not pictures.
struct PhotoFolder {
  TestDir dir;
  std::string picture(int k) {
    const auto path = dir.path / ("photo" + std::to_string(k) + ".bmp");
    std::ofstream(path, std::ios::binary) << solidBmp(40, 30, kPhotoColours[k % 4]);
    return path.string();
  }
  std::string broken(const std::string& name) {
    const auto path = dir.path / name;
    std::ofstream(path, std::ios::binary) << "not a picture at all";
    return path.string();
  }
};

HeadlessPlayerOptions followingOptions(FakePhotos& photos) {
  HeadlessPlayerOptions o;
  o.width = 64;
  o.height = 48;
  o.seed = 3;
  o.photos = &photos;
  return o;
}

// The centre colour of every screen, in order.
std::vector<Pixel> centres(const PlayerRun& r) {
  std::vector<Pixel> out;
  for (const Bitmap32& s : r.screens) out.push_back(centre(s));
  return out;
}

TEST(FollowedPhotos, ReplaceShowsEveryPhotoInTheSourcesOrderFromItsOwnPath) {
  PhotoFolder folder;
  FakePhotos photos;
  for (int k = 0; k < 3; ++k) photos.photos.push_back({folder.picture(k), false});
  PlayerRun run(solidShow(2), followingOptions(photos));
  ASSERT_TRUE(run.loaded);
  run.player->window().waitForPhotos = true;
  run.run(29000);
  // Seconds 5: the first screen at 0, then one every 5 s.
  EXPECT_EQ(centres(run), (std::vector<Pixel>{kPhotoColours[0], kPhotoColours[1], kPhotoColours[2],
                                              kPhotoColours[0], kPhotoColours[1], kPhotoColours[2]}));
  const auto shown = run.events("photo ");
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[1], "5000 photo " + photos.photos[1].path);
  // Read where they are: nothing written to the temporary folder, nothing deleted.
  EXPECT_TRUE(run.events("file-write").empty());
  EXPECT_TRUE(run.events("load").empty());
  for (const Photo& p : photos.photos) EXPECT_TRUE(fs::exists(p.path));
}

TEST(FollowedPhotos, OwnItemsStandInUntilAPhotoIsKnown) {
  PhotoFolder folder;
  FakePhotos photos;
  photos.known = false;
  photos.photos.push_back({folder.picture(0), false});
  PlayerRun run(solidShow(1), followingOptions(photos));
  ASSERT_TRUE(run.loaded);
  run.player->window().waitForPhotos = true;
  run.run(12000);
  // The show's own card, again and again, while the folders show nothing.
  EXPECT_EQ(centres(run), (std::vector<Pixel>{kItemColours[0], kItemColours[0], kItemColours[0]}));
  photos.known = true;
  run.player->runUntil(21000);
  // The next change shows the photo, though the card had been made ready for it.
  ASSERT_EQ(run.screens.size(), 5u);
  EXPECT_EQ(centre(run.screens[3]), kPhotoColours[0]);
  EXPECT_EQ(centre(run.screens[4]), kPhotoColours[0]);
  EXPECT_EQ(run.events("photo ").front(), "15000 photo " + photos.photos[0].path);
}

TEST(FollowedPhotos, JoinSpreadsTheOwnItemsAmongThePhotos) {
  PhotoFolder folder;
  FakePhotos photos;
  for (int k = 0; k < 4; ++k) photos.photos.push_back({folder.picture(k), false});
  PlayerRun run(solidShow(2), followingOptions(photos));
  ASSERT_TRUE(run.loaded);
  run.player->window().playerSettings.FolderJoin = true;
  run.player->window().waitForPhotos = true;
  run.run(44000);
  // Four photos and two own items: one own item after every two photos, in the show's order.
  EXPECT_EQ(centres(run), (std::vector<Pixel>{kPhotoColours[0], kPhotoColours[1], kItemColours[0],
                                              kPhotoColours[2], kPhotoColours[3], kItemColours[1],
                                              kPhotoColours[0], kPhotoColours[1], kItemColours[0]}));
}

TEST(FollowedPhotos, UnreadablePhotosArePassedOverWithoutAGap) {
  PhotoFolder folder;
  FakePhotos photos;
  const std::string broken = folder.broken("broken.jpg");
  const std::string gone = (folder.dir.path / "gone.jpg").string();
  photos.photos = {{folder.picture(0), false}, {broken, false}, {gone, false}, {folder.picture(1), false}};
  PlayerRun run(solidShow(1), followingOptions(photos));
  ASSERT_TRUE(run.loaded);
  run.player->window().waitForPhotos = true;
  run.run(20000);
  // Every screen is a photo: the two that fail never show, not even as an empty slide.
  EXPECT_EQ(centres(run),
            (std::vector<Pixel>{kPhotoColours[0], kPhotoColours[1], kPhotoColours[0], kPhotoColours[1]}));
  EXPECT_EQ(photos.passedOver, (std::vector<std::string>{broken, gone}));
  EXPECT_EQ(run.events("photo-skip").size(), 2u);
  // The slide after them came as soon as they had been tried.
  EXPECT_EQ(run.events("photo ")[1], "5100 photo " + photos.photos[3].path);
  EXPECT_TRUE(fs::exists(broken));
}

TEST(FollowedPhotos, AFolderOfBrokenFilesEndsInTheOwnItemsWithoutSpinning) {
  for (const bool keepsOffering : {false, true}) {
    SCOPED_TRACE(keepsOffering ? "a source that keeps offering them" : "a source that drops them");
    PhotoFolder folder;
    FakePhotos photos;
    photos.keepsOffering = keepsOffering;
    for (int k = 0; k < 20; ++k)
      photos.photos.push_back({folder.broken("b" + std::to_string(k) + ".jpg"), false});
    PlayerRun run(solidShow(1), followingOptions(photos));
    ASSERT_TRUE(run.loaded);
    run.player->window().waitForPhotos = true;
    run.run(60000);
    // The card shows at its pace, whatever the source offers.
    ASSERT_GE(run.screens.size(), 11u);
    for (const Bitmap32& s : run.screens) EXPECT_EQ(centre(s), kItemColours[0]);
    // A handful of tries per slide, not a busy loop.
    EXPECT_LE(run.decodes, long(run.screens.size() + 1) * PhotoTurns::kTriesPerSlide + 1);
    if (!keepsOffering) {
      EXPECT_EQ(photos.passedOver.size(), 20u);
    }
  }
}

TEST(FollowedPhotos, AFollowedClipPlaysFromItsPathAndIsNeverDeleted) {
  PhotoFolder folder;
  FakePhotos photos;
  const auto clip = folder.dir.path / "clip.mp4";
  std::ofstream(clip, std::ios::binary) << "a clip";
  photos.photos = {{clip.string(), true}, {folder.picture(0), false}};
  HeadlessPlayerOptions o = followingOptions(photos);
  o.mediaMs = 3000;
  PlayerRun run(solidShow(1), o);
  ASSERT_TRUE(run.loaded);
  run.player->window().waitForPhotos = true;
  run.run(12000);
  EXPECT_EQ(run.events("media-open").front(), "0 media-open clip.mp4");
  // The clip played its time, then the photo came.
  EXPECT_EQ(run.events("photo ")[1], "3001 photo " + photos.photos[1].path);
  run.player->finish();
  EXPECT_TRUE(fs::exists(clip));
}

// The photo's decode waits until the main thread has armed the slide timer to look again,
// which it can only do when the slide tick did not wait for the worker (else the decode
// gives up waiting, and the count below says so).
TEST(FollowedPhotos, ASlowFolderNeverHoldsUpTheSlideTick) {
  PhotoFolder folder;
  FakePhotos photos;
  photos.known = false;
  photos.photos = {{folder.picture(0), false}};
  std::mutex m;
  std::condition_variable cv;
  bool slow = true, polled = false;
  int readWhileTheTickWentOn = 0;
  auto decode = [&](const std::string& path, PictureSize max) {
    std::unique_lock lock(m);
    if (slow && path == photos.photos[0].path) {
      slow = false;
      if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return polled; })) ++readWhileTheTickWentOn;
    }
    return readPicture(path, max);
  };
  ensureQtGui();
  TestDir dir;
  FakeText text;
  fs::create_directory(dir.path / "tmp");
  HeadlessPlayerOptions o = followingOptions(photos);
  o.tempFolder = dir.path / "tmp";
  HeadlessPlayer player(o, text, decode);
  std::vector<std::string> photoLines;
  player.traceLine = [&](const std::string& line) {
    if (line.find(" photo ") != std::string::npos) photoLines.push_back(line);
    if (line.find(" timer 50") == std::string::npos) return;
    std::lock_guard lock(m);
    polled = true;
    cv.notify_all();
  };
  std::vector<Pixel> shown;
  player.window().onSlideShown = [&] { shown.push_back(centre(player.screenPicture())); };
  std::ofstream(dir.path / "player") << "player program";
  ASSERT_TRUE(solidShow(1).write(dir.path / "show.scr", dir.path / "player").ok());
  ASSERT_TRUE(player.load(dir.path / "show.scr"));
  player.start();
  photos.known = true;
  // The tick at 5 s finds the photo still being read: it arms its look again instead of
  // waiting (the decode only ends once that happened).
  player.runUntil(5001);
  EXPECT_EQ(readWhileTheTickWentOn, 1);
  // The photo follows as soon as it is read: at the tick itself when the worker happens to
  // end before the tick's handler is done, else at the first look after.
  player.runUntil(5100);
  EXPECT_EQ(shown, (std::vector<Pixel>{kItemColours[0], kPhotoColours[0]}));
  ASSERT_EQ(photoLines.size(), 1u);
  EXPECT_TRUE(photoLines[0] == "5000 photo " + photos.photos[0].path ||
              photoLines[0] == "5050 photo " + photos.photos[0].path)
      << photoLines[0];
}

}  // namespace
}  // namespace show
