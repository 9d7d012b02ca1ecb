#include "platform/faces/DlibFaceFinder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>

// Debian's dlib is configured to call BLAS and LAPACK; the detector needs neither, and
// linking them would make the package depend on them: the library's own loops serve. Its
// configuration is read only through these two headers (guarded), so switching them off
// after them holds for every header that follows.
#include <dlib/assert.h>
#include <dlib/test_for_odr_violations.h>
#undef DLIB_USE_BLAS
#undef DLIB_USE_LAPACK

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms/interpolation.h>

#include "platform/faces/FrontalFaceModel.h"

namespace show {

struct DlibFaceFinder::Detector {
  // From the model's bytes made at build time: the same detector as
  // dlib::get_frontal_face_detector(), without its slow unpacking.
  Detector() {
    std::istringstream in(
        std::string(reinterpret_cast<const char*>(kFrontalFaceModel), kFrontalFaceModelSize));
    dlib::deserialize(detect, in);
  }
  dlib::frontal_face_detector detect;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLargestEnlargement = 2.0;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The picture in grey, area-averaged down to width x height (each reduced pixel is the mean
// of the picture pixels it covers; a picture already small enough is only converted).
dlib::array2d<unsigned char> greyReduction(const Bitmap32& picture, int width, int height) {
  dlib::array2d<unsigned char> grey(height, width);
  const int pw = picture.width(), ph = picture.height();
  for (int y = 0; y < height; ++y) {
    const int y0 = int(std::int64_t(y) * ph / height);
    const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * ph / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = int(std::int64_t(x) * pw / width);
      const int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * pw / width));
      std::uint32_t sum = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const Pixel* row = picture.scanLine(sy);
        for (int sx = x0; sx < x1; ++sx) {
          const Pixel p = row[sx];
          // Rec. 601 luma in 8-bit fixed point.
          sum += (77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255)) >> 8;
        }
      }
      grey[y][x] = static_cast<unsigned char>(sum / std::uint32_t((y1 - y0) * (x1 - x0)));
    }
  }
  return grey;
}

double overlap(const FaceBox& a, const FaceBox& b) {
  const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  if (w <= 0 || h <= 0) return 0;
  return w * h / std::min(a.width * a.height, b.width * b.height);
}

}  // namespace

DlibFaceFinder::DlibFaceFinder() {
  // Detached, so that a show closed in its first second does not wait for the build.
  std::packaged_task<std::unique_ptr<Detector>()> build([] { return std::make_unique<Detector>(); });
  building_ = build.get_future();
  std::thread(std::move(build)).detach();
}

DlibFaceFinder::~DlibFaceFinder() = default;

std::vector<FaceBox> DlibFaceFinder::find(const Bitmap32& picture, int budgetMs) {
  std::vector<FaceBox> faces;
  if (picture.empty()) return faces;
  const std::lock_guard lock(mutex_);
  timing_ = {};
  try {
    const auto start = Clock::now();
    if (!detector_) {
      if (!building_.valid()) return faces;  // the build failed
      if (budgetMs > 0 &&
          building_.wait_for(std::chrono::milliseconds(budgetMs)) != std::future_status::ready)
        return faces;  // still building: this picture goes without faces
      detector_ = building_.get();
    }
    timing_.waitMs = msSince(start);
    const int longSide = std::max(picture.width(), picture.height());
    // A small picture is enlarged (up to twice) so its faces of 5 % reach the window too.
    const double shrink = std::min(kLargestEnlargement, double(kReducedSide) / longSide);
    const int width = std::max(1, int(std::lround(picture.width() * shrink)));
    const int height = std::max(1, int(std::lround(picture.height() * shrink)));
    dlib::array2d<unsigned char> grey;
    if (shrink <= 1) {
      grey = greyReduction(picture, width, height);
    } else {
      const dlib::array2d<unsigned char> original = greyReduction(picture, picture.width(), picture.height());
      grey.set_size(height, width);
      dlib::resize_image(original, grey, dlib::interpolate_bilinear());
    }
    timing_.reduceMs = msSince(start) - timing_.waitMs;
    const double toPictureX = double(picture.width()) / width, toPictureY = double(picture.height()) / height;
    auto add = [&](const std::vector<dlib::rectangle>& found, double scale) {
      for (const dlib::rectangle& r : found) {
        const FaceBox box{r.left() * scale * toPictureX, r.top() * scale * toPictureY,
                          r.width() * scale * toPictureX, r.height() * scale * toPictureY};
        if (std::none_of(faces.begin(), faces.end(), [&](const FaceBox& f) { return overlap(f, box) > 0.5; }))
          faces.push_back(box);
      }
    };

    const auto searchStart = Clock::now();
    add(detector_->detect(grey), 1.0);
    timing_.searchMs = msSince(searchStart);

    // Twice the size costs about four times as much: only when that still fits the budget.
    const double spent = msSince(start);  // the wait for the detector included
    if (budgetMs <= 0 || spent + 4.5 * timing_.searchMs + timing_.reduceMs <= budgetMs) {
      const auto upStart = Clock::now();
      dlib::array2d<unsigned char> up;
      dlib::pyramid_up(grey, up, dlib::pyramid_down<2>());
      add(detector_->detect(up), 0.5);
      timing_.upsampledMs = msSince(upStart);
    }
  } catch (...) {
    // A failed search (out of memory) is no faces: the picture is planned without them.
    return {};
  }
  // A face at the edge may reach past it; one wholly outside is noise.
  std::erase_if(faces, [&](const FaceBox& f) {
    return f.x + f.width <= 0 || f.y + f.height <= 0 || f.x >= picture.width() || f.y >= picture.height();
  });
  std::stable_sort(faces.begin(), faces.end(), [](const FaceBox& a, const FaceBox& b) {
    return a.width * a.height > b.width * b.height;
  });
  return faces;
}

}  // namespace show
