// Frontal faces found with dlib's HOG detector, whose model is compiled in (no model file).
// The detector looks through an 80 x 80 window, so the picture is searched as a grey
// reduction of at most 1024 pixels on its long side, and again at twice that size when the
// budget allows, which reaches faces of 5 % of the long side.
#pragma once

#include <future>
#include <memory>
#include <mutex>

#include "platform/FaceFinder.h"

namespace show {

class DlibFaceFinder final : public FaceFinder {
 public:
  DlibFaceFinder();
  ~DlibFaceFinder() override;
  DlibFaceFinder(const DlibFaceFinder&) = delete;
  DlibFaceFinder& operator=(const DlibFaceFinder&) = delete;

  [[nodiscard]] std::vector<FaceBox> find(const Bitmap32& picture, int budgetMs) override;

  // The long side of the first search's reduction.
  static constexpr int kReducedSide = 1024;

  // What the last find did, for the measurements in the tests and scripts.
  struct Timing {
    double waitMs = 0;  // for the detector to be built
    double reduceMs = 0;
    double searchMs = 0;     // at the reduction's own size
    double upsampledMs = 0;  // at twice its size; 0 when the budget did not allow it
  };
  [[nodiscard]] Timing lastTiming() const { return timing_; }

 private:
  struct Detector;
  std::mutex mutex_;  // one search at a time: the detector keeps scratch state
  // The detector is loaded from its model's bytes on a thread of its own, started with the
  // finder (a few milliseconds; longer on a busy machine); a search waits for it within its
  // budget.
  std::future<std::unique_ptr<Detector>> building_;
  std::unique_ptr<Detector> detector_;
  Timing timing_;
};

}  // namespace show
