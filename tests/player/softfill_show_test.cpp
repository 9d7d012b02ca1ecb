// The blurred fill around a picture that does not cover the screen: a user's option, off
// unless stored, and then the borders show the picture's own darkened colours.
#include <gtest/gtest.h>

#include "ShowFixture.h"
#include "graphics/SoftFill.h"
#include "platform/posix/SettingsFile.h"

namespace show {
namespace {

TEST(SoftFillShow, TheStoredOptionFillsTheBordersOfAFittedPicture) {
  PackageWriter w = solidShow(1);
  w.Header.Stretch = 0;  // fit: the 40 x 30 picture leaves bars on an 80 x 30 screen
  const Pixel item = kItemColours[0];
  const Pixel dark =
      rgb(((item >> 16) & 255) * kSoftFillBrightness / 100, ((item >> 8) & 255) * kSoftFillBrightness / 100,
          (item & 255) * kSoftFillBrightness / 100);
  for (const bool on : {false, true}) {
    TestDir options;
    SettingsFile store = SettingsFile::singleFile(options.path / "options.conf");
    if (on) {
      ASSERT_TRUE(store.write("", {{"BlurredFill", SettingsValue::intValue(1)}}).ok());
    }
    HeadlessPlayerOptions o;
    o.width = 80;
    o.height = 30;
    o.store = &store;
    PlayerRun run(w, o);
    ASSERT_TRUE(run.loaded);
    run.run(1000);
    ASSERT_FALSE(run.screens.empty());
    const Bitmap32& screen = run.screens.front();
    EXPECT_EQ(centre(screen), item);
    EXPECT_EQ(screen.pixel(2, 15), on ? dark : kBackground) << "blurred fill " << on;
    EXPECT_EQ(screen.pixel(77, 2), on ? dark : kBackground) << "blurred fill " << on;
  }
}

}  // namespace
}  // namespace show
