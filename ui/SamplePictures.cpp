// The two sample pictures of the effect preview, drawn in code so the panel needs no
// picture files: a blue sky with a sun over green hills, and warm diagonal stripes with a
// white frame. Any two clearly different pictures serve; these differ in every region so
// each effect's movement is easy to follow in a 119 x 95 frame.
#include "ui/ConfigPanel.h"

#include "graphics/Color.h"

namespace show {

Bitmap32 samplePicture1() {
  Bitmap32 b(kSampleWidth, kSampleHeight, kBlack);
  for (int y = 0; y < kSampleHeight; ++y) {
    const unsigned t = unsigned(y * 255 / (kSampleHeight - 1));
    const Pixel sky = rgb(30 + t / 4, 60 + t / 2, 160 + t * 95 / 255);
    for (int x = 0; x < kSampleWidth; ++x) {
      // Rolling hills: a sine-free wave from two straight slopes.
      const int ridge = 62 + (x % 40 < 20 ? x % 40 : 40 - x % 40) / 2;
      Pixel p = sky;
      if (y >= ridge) p = rgb(40, 140 - (y - ridge), 50);
      const int dx = x - 86, dy = y - 24;
      if (dx * dx + dy * dy <= 13 * 13) p = rgb(255, 220, 60);
      b.setPixel(x, y, p);
    }
  }
  return b;
}

Bitmap32 samplePicture2() {
  Bitmap32 b(kSampleWidth, kSampleHeight, kBlack);
  for (int y = 0; y < kSampleHeight; ++y)
    for (int x = 0; x < kSampleWidth; ++x)
      b.setPixel(x, y, ((x + y) / 12) % 2 ? rgb(230, 90, 30) : rgb(150, 20, 60));
  const Pixel white = rgb(255, 255, 255);
  b.fillRect(Rect(10, 10, kSampleWidth - 10, 14), white);
  b.fillRect(Rect(10, kSampleHeight - 14, kSampleWidth - 10, kSampleHeight - 10), white);
  b.fillRect(Rect(10, 10, 14, kSampleHeight - 10), white);
  b.fillRect(Rect(kSampleWidth - 14, 10, kSampleWidth - 10, kSampleHeight - 10), white);
  return b;
}

}  // namespace show
