#include "player/ReadAhead.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "graphics/Draw.h"
#include "graphics/SoftFill.h"
#include "player/Compose.h"
#include "player/Gradient.h"
#include "player/Placement.h"
#include "platform/SystemMemory.h"

namespace show {

namespace fs = std::filesystem;

void randomizeBackground(PackageHeader& h, Random& random) {
  auto colour = [&random] {
    const unsigned b = unsigned(random(256)), g = unsigned(random(256)), r = unsigned(random(256));
    return std::uint32_t(r | (g << 8) | (b << 16));
  };
  if (h.RandomColors) {
    h.BackColor = colour();
    h.BackColor2 = colour();
  }
  if (h.RandomGradient) h.GradientStyle = random(8) + 1;
}

namespace {

// Sizes a bitmap that is about to be painted whole. Memory it must get anew is backed in
// one call before the size change clears it: a fresh full-screen frame would otherwise take
// a page fault per page, the larger part of painting it.
void sizeForPainting(Bitmap32& canvas, int W, int H) {
  const std::size_t pixels = std::size_t(std::max(W, 0)) * std::size_t(std::max(H, 0));
  if (pixels * sizeof(Pixel) > canvas.capacityBytes()) {
    canvas.release();
    canvas.reserve(pixels);
    prefaultForWriting(canvas.data(), pixels * sizeof(Pixel));
  }
  canvas.setSize(W, H);
}

}  // namespace

void paintBackground(Bitmap32& canvas, int W, int H, const PackageHeader& h, const Bitmap32* picture,
                     Bitmap32& scratch) {
  sizeForPainting(canvas, W, H);
  drawGradient(canvas, gradientStyleToStyle(h.GradientStyle), h.BackColor, h.BackColor2, Rect(0, 0, W, H),
               scratch);
  if (picture) drawBackgroundPicture(canvas, W, H, h.BackgroundImageMode, *picture);
}

ReadAhead::ReadAhead(PictureDecoder decode, PictureDecoderInto decodeInto)
    : decode_(std::move(decode)), decodeInto_(std::move(decodeInto)) {
  if (!decodeInto_)
    decodeInto_ = [this](const std::string& path, PictureSize box, Bitmap32& out) -> Status {
      Result<Bitmap32> picture = decode_(path, box);
      if (!picture.ok()) {
        out.setSize(0, 0);
        return fail(picture.error());
      }
      out = std::move(picture).value();
      return success();
    };
}

ReadAhead::~ReadAhead() {
  drop();
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
}

void ReadAhead::request(SlideJob job) {
  drop();
  PreparedSlide& s = slide_;
  s.job = std::move(job);
  s.status = success();
  s.fileWritten = s.fileDeleted = s.decoded = s.maskWritten = s.composed = s.backgroundPainted = false;
  s.picture.release();
  s.mask.release();
  // Started on the first job: a player that only shows its options never needs it.
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  {
    std::lock_guard lock(mutex_);
    queued_ = true;
  }
  pending_ = true;
  wake_.notify_one();
}

void ReadAhead::waitIdle() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !queued_; });
}

bool ReadAhead::ready() {
  if (!pending_) return false;
  std::lock_guard lock(mutex_);
  return !queued_;
}

PreparedSlide* ReadAhead::take() {
  if (!pending_) return nullptr;
  waitIdle();
  pending_ = false;
  return &slide_;
}

void ReadAhead::drop() {
  if (!pending_) return;
  waitIdle();
  pending_ = false;
  if (slide_.fileWritten && !slide_.fileDeleted) {
    std::error_code ec;
    fs::remove(slide_.job.file, ec);
  }
  slide_.fileWritten = false;
  // The decoded picture is not kept: it never reached the cache, which is what bounds memory.
  slide_.picture.release();
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return queued_ || stop_; });
    if (stop_) return;
    lock.unlock();
    try {
      prepare(slide_);
    } catch (const std::exception& e) {
      slide_.status = fail(std::string("read-ahead: ") + e.what());
    } catch (...) {
      slide_.status = fail("read-ahead failed");
    }
    if (!slide_.status.ok()) {
      std::error_code ec;
      if (slide_.fileWritten && !slide_.fileDeleted) fs::remove(slide_.job.file, ec);
      slide_.fileWritten = slide_.decoded = slide_.composed = false;
      slide_.picture.release();
    }
    lock.lock();
    queued_ = false;
    done_.notify_all();
  }
}

void ReadAhead::prepare(PreparedSlide& s) {
  // The largest picture the cache let go is decoded into again: its memory is warm, and the
  // first touch of fresh memory costs as much as the decoding. The rest are freed here, not
  // on the main thread (unmapping a large picture takes milliseconds). Either way nothing
  // outlives the job beyond what the cache will keep.
  Bitmap32 recycled;
  for (Bitmap32& old : s.job.retired)
    if (old.capacityBytes() > recycled.capacityBytes()) recycled.swap(old);
  s.job.retired.clear();
  s.job.retired.shrink_to_fit();
  const SlideJob& job = s.job;
  const Bitmap32* picture = job.cached;
  std::string source = job.photo;
  if (job.item) {
    if (Status st = extractBlob(job.package, job.file, *job.item, job.kind); !st.ok()) {
      s.status = st;
      return;
    }
    s.fileWritten = true;
    if (job.kind == BlobKind::Clip) return;
    source = job.file.string();
  }
  if (!source.empty()) {
    s.picture.swap(recycled);
    if (Status decoded = decodeInto_(source, job.box, s.picture); !decoded.ok()) {
      s.status = decoded;
      return;
    }
    if (s.fileWritten) {
      // The picture is all the slide needs; its file goes now rather than at the change.
      std::error_code ec;
      fs::remove(job.file, ec);
      s.fileDeleted = true;
    }
    // The cache counts a picture's pixels, not the memory behind them: a picture in a
    // recycled buffer much larger than it gets memory of its own size, so the budget is
    // overrun by a sixteenth at most.
    if (s.picture.capacityBytes() - s.picture.byteSize() > s.picture.byteSize() / 16) {
      Bitmap32 fitted = s.picture;
      s.picture.swap(fitted);
    }
    makeOpaque(s.picture);
    s.decoded = true;
    picture = &s.picture;
  }
  if (!job.compose || !picture) return;

  if (job.mask) {
    if (extractBlob(job.package, job.maskFile, *job.mask, BlobKind::picture).ok()) {
      s.maskWritten = true;
      auto decoded = decode_(job.maskFile.string(), {});
      std::error_code ec;
      fs::remove(job.maskFile, ec);
      if (decoded.ok()) {
        s.mask = std::move(decoded).value();
        makeOpaque(s.mask);
      }
    }
  }

  Random random = job.random;
  const Bitmap32* background = job.background;
  s.header = job.header;
  Bitmap32& frame = s.frame;
  const bool inFrame = job.paintBackground && job.backgroundInFrame && !job.header.RepaintBackground;
  if (job.header.RepaintBackground) {
    randomizeBackground(s.header, random);
    paintBackground(s.background, job.width, job.height, s.header, job.backgroundPicture, s.gradientScratch);
    background = &s.background;
  } else if (inFrame) {
    // Painted straight into the frame: one buffer touched instead of two.
    paintBackground(frame, job.width, job.height, s.header, nullptr, s.gradientScratch);
  } else if (job.paintBackground) {
    paintBackground(s.background, job.width, job.height, s.header, nullptr, s.gradientScratch);
    s.backgroundPainted = true;
    background = &s.background;
  }
  if (!inFrame) {
    sizeForPainting(frame, job.width, job.height);
    if (background) copyRect(frame, frame.boundsRect(), *background, background->boundsRect());
  }
  s.placement =
      placementRect(job.sizeMode, job.width, job.height, picture->width(), picture->height(), random);
  s.moving.moves = false;
  if (job.moves) prepareMovingPicture(s.moving, *picture, frame, job.motion);
  if (s.moving.moves) {
    drawMovingFrame(frame, s.moving, 0);
  } else {
    if (job.blurredFill && leavesBorders(s.placement, job.width, job.height)) drawSoftFill(frame, *picture);
    composeScaled(*picture, frame, s.placement, job.masked ? &s.mask : nullptr);
  }
  s.randomAfter = random;
  s.composed = true;
}

}  // namespace show
