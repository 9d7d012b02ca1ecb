// The next slide, made while the current one shows. A worker thread of its own (started on
// the first job, then reused) extracts the next item to a file of its own, decodes it
// (reduced by the decoder when the slide shrinks it) and composes it onto the background in
// buffers that stay alive from slide to slide, so a slide change on the main thread only
// presents what is ready.
//
// A picture at a random place and a repainted background draw from the player's generator.
// The worker draws from a copy taken when the job is asked for; the player uses the slide
// only when its own generator still stands where the copy started (nothing else drew in
// between) and then moves it on to where the copy ended, so a seeded show runs exactly as
// it does when every slide is made at its change. Otherwise the decoded picture is still
// used and only the composition is made again.
//
// Everything the job points at (the cached picture, the background, the background picture)
// must stay unchanged until the job is taken or dropped; the player takes or drops it before
// it touches any of them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Result.h"
#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "player/PanZoom.h"
#include "player/Random.h"

namespace show {

// Decodes a picture file by its content (platform/PictureReader.h's readPicture). Called
// on the main thread and on the read-ahead worker, so it must be safe on any thread.
using PictureDecoder = std::function<Result<Bitmap32>(const std::string& path, PictureSize maxSize)>;
// The same decode into a given bitmap, reusing its memory where the picture fits
// (readPictureInto); on failure `out` is left empty. Called on the read-ahead worker only.
using PictureDecoderInto = std::function<Status(const std::string& path, PictureSize maxSize, Bitmap32& out)>;

// The random draws of a repainted background: new colours and a new gradient style when the
// show asks for them, in the order the show has always drawn them.
void randomizeBackground(PackageHeader& header, Random& random);
// The gradient of `header` over a W x H canvas, and the background picture (nullptr: none)
// laid over it by the header's mode.
void paintBackground(Bitmap32& canvas, int W, int H, const PackageHeader& header, const Bitmap32* picture,
                     Bitmap32& scratch);

// One slide to make ready.
struct SlideJob {
  int index = -1;
  std::uint64_t generation = 0;       // the player's state when asked (a load, a stop change it)
  std::filesystem::path package;      // the show file
  std::optional<BlobRef> item;        // the item's data; nullopt: `cached` is its picture
  BlobKind kind = BlobKind::picture;  // Clip: extracted only
  std::filesystem::path file;         // where the item is extracted to, a name of its own
  const Bitmap32* cached = nullptr;   // the item's picture from the cache
  PictureSize box;                    // decoder reduction (0 x 0: decode whole)
  // A photo of a followed folder, decoded straight from its path (UTF-8): never extracted,
  // never deleted. Its job has no item, no cached picture and no mask.
  std::string photo;

  // Composition; without `compose` the picture is only decoded.
  bool compose = false;
  int sizeMode = 0;
  int width = 0;
  int height = 0;
  bool blurredFill = false;              // a blurred copy of the picture fills what it leaves uncovered
  bool masked = false;                   // the item names a mask (an unreadable one hides it)
  std::optional<BlobRef> mask;           // the mask's data, when it names one that exists
  std::filesystem::path maskFile;        // a name of its own; deleted again once decoded
  PackageHeader header;                  // colours and gradient (a repainted background)
  const Bitmap32* background = nullptr;  // the painted background (no repaint)
  // The show has not painted its background yet: the worker paints it, into the frame alone
  // when backgroundInFrame (nothing else needs it yet), else into PreparedSlide::background
  // for the show to keep.
  bool paintBackground = false;
  bool backgroundInFrame = false;
  const Bitmap32* backgroundPicture = nullptr;  // laid over a repainted gradient
  Random random;                                // the player's generator when asked
  // The picture moves while it shows (pan and zoom): its motion is planned here and the
  // frame holds the motion's first frame.
  bool moves = false;
  MotionRequestFor motion;
  std::vector<Bitmap32> retired;  // pictures the cache let go: one is decoded into, the rest freed
};

// What the worker made of a job.
struct PreparedSlide {
  SlideJob job;
  Status status;             // failure: nothing usable (the file is already gone)
  bool fileWritten = false;  // job.file was written
  bool fileDeleted = false;  // ... and deleted again once decoded (a clip's stays)
  bool decoded = false;      // picture holds the decoded item
  bool maskWritten = false;  // the mask was extracted (and its file deleted again)
  bool composed = false;     // frame holds the slide
  Bitmap32 picture;
  Rect placement;
  Random randomAfter;              // the copy of the generator after the slide's draws
  PackageHeader header;            // the header after the background's draws
  Bitmap32 background;             // a repainted background, or the one painted for the show
  bool backgroundPainted = false;  // background is the show's, painted here (paintBackground)
  Bitmap32 frame;                  // the background with the picture, without caption
  MovingPicture moving;            // moving.moves: the picture moves, frame is its first frame
  Bitmap32 mask;
  Bitmap32 gradientScratch;
};

class ReadAhead {
 public:
  // With decodeInto, the next picture is decoded into one the cache let go (SlideJob::
  // retired) instead of fresh memory; without, into what `decode` returns.
  explicit ReadAhead(PictureDecoder decode, PictureDecoderInto decodeInto = {});
  // Drops what is prepared (its files too) and ends the worker.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Main thread. Starts making `job` ready; a slide prepared before and not taken is
  // dropped first.
  void request(SlideJob job);
  // Main thread. Waits for the job asked for last and hands over its result: the caller
  // may move the picture and swap the buffers out, and owns job.file when fileWritten.
  // nullptr when no job is waiting to be taken.
  [[nodiscard]] PreparedSlide* take();
  // Main thread. Forgets the job asked for last: waits for the worker and deletes the file
  // it wrote. Nothing when there is none.
  void drop();
  // Main thread. Waits until the worker is done with the job asked for last.
  void wait() { waitIdle(); }
  // A job was asked for and not taken or dropped yet.
  [[nodiscard]] bool pending() const { return pending_; }
  // Main thread. The job asked for last is done: take() would not wait.
  [[nodiscard]] bool ready();

 private:
  void run();
  void prepare(PreparedSlide& slide);
  void waitIdle();

  PictureDecoder decode_;
  PictureDecoderInto decodeInto_;
  PreparedSlide slide_;
  bool pending_ = false;  // main thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool queued_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace show
