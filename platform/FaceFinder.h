// Finding faces in a picture, for the pan and zoom that keeps them in frame. Called on the
// read-ahead worker only, never on the main thread.
// Linux and Windows implementation: a frontal-face detector linked into the program
// (platform/faces/); the headless platform and tests may give none (no faces are sought).
#pragma once

#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// A face's box in the pixels of the picture that was searched (fractional: the search may
// run on a reduction).
using FaceBox = RectF;

class FaceFinder {
 public:
  virtual ~FaceFinder() = default;
  // The frontal faces in `picture`, largest first. A search that would run past budgetMs
  // (<= 0: no limit) gives up early and returns what it found so far, possibly nothing.
  // Never throws; a failure is no faces.
  [[nodiscard]] virtual std::vector<FaceBox> find(const Bitmap32& picture, int budgetMs) = 0;
};

}  // namespace show
