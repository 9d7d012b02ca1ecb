// showtool photos: the show that follows the user's photo folders, and its card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "package/PackageTestUtil.h"
#include "platform/PictureReader.h"
#include "platform/qt/QtTextRenderer.h"
#include "tools/ShowtoolRun.h"
#include "tools/showkit/PhotoShow.h"

namespace show::test {
namespace {

using showtool::CardLine;
using showtool::CardSystem;

TEST(PhotoShow, IsAMarkedShowWhoseOneItemIsTheCard) {
  const fs::path dir = scratchDir();
  writeAll(dir / "player", fakePlayer());
  const fs::path show = dir / "photos.show";
  ToolRun made = showtool("photos -o " + Q(show) + " --player " + Q(dir / "player"));
  ASSERT_EQ(made.status, 0) << made.out;

  ToolRun info = showtool("info " + Q(show) + " --json");
  ASSERT_EQ(info.status, 0) << info.out;
  const auto j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["header"]["FollowsUserPhotos"], true);
  EXPECT_EQ(j["header"]["ItemCount"], 1);
  EXPECT_EQ(j["header"]["DisplayOrder"], 2);  // mixed: every photo once before any again
  EXPECT_GT(j["header"]["PreviewSize"], 0);   // the display settings' monitor shows the card
  EXPECT_EQ(j["texts"]["Title"], "Slide show of your photos");
  EXPECT_NE(showtool("info " + Q(show)).out.find("follows    the user's photo folders"), std::string::npos);

  // The card, as the player decodes it: full HD, and not a blank ground.
  ToolRun extract = showtool("extract " + Q(show) + " " + Q(dir / "out"));
  ASSERT_EQ(extract.status, 0) << extract.out;
  auto card = readPicture((dir / "out" / "item-000.png").string());
  ASSERT_TRUE(card.ok()) << card.error();
  EXPECT_EQ(card.value().width(), 1920);
  EXPECT_EQ(card.value().height(), 1080);
  int bright = 0;
  for (int y = 0; y < card.value().height(); ++y)
    for (int x = 0; x < card.value().width(); ++x) bright += (card.value().pixel(x, y) & 0xFF) > 0xC0;
  EXPECT_GT(bright, 5000);

  // Nothing of the card is left beside the show.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);  // player, show, out
}

TEST(PhotoShow, WrongUseSaysWhy) {
  ToolRun r = showtool("photos --colour red");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("unknown option '--colour'"), std::string::npos) << r.out;
  r = showtool("photos -o");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("-o needs a value"), std::string::npos) << r.out;
}

// Every line of both cards fits the card with a margin, so nothing is cut off at 1080p, and
// the card names where its own system chooses the folders.
TEST(PhotoShow, CardLinesFitAndSayWhereFoldersAreChosen) {
  QtTextRenderer text;
  for (auto [system, where] :
       {std::pair{CardSystem::Linux, "--folder"}, {CardSystem::Windows, "Folders tab"}}) {
    bool named = false;
    for (const CardLine& line : showtool::photoCardLines(system)) {
      named |= line.text.find(where) != std::string::npos;
      EXPECT_LE(text.measure(showtool::cardFont(line.kind), line.text).width, showtool::kPhotoCardWidth - 160)
          << line.text;
    }
    EXPECT_TRUE(named) << where;
  }
}

}  // namespace
}  // namespace show::test
