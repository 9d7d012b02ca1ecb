// Decoding a 24-megapixel camera JPEG for a 1080p screen. The question is whether the first
// showing of such a picture (decode and placement) costs more than decoding it whole, and
// how much of the full decode's memory the reduced picture keeps in the cache. The
// "bytes" counter is the decoded bitmap's size; compare it between the two decodes.
// BM_Decode24MpFullVsTurbo sets our full decode into a reused buffer against libjpeg-turbo
// doing the same, alternating the two in one run ("ratio" = ours / libjpeg-turbo).
//
//   build/<dir>/bench/bench_decode --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/Draw.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"

namespace {

using namespace show;

// A 6000 x 4000 JPEG at camera quality with photo-like detail (smooth light plus a fine
// texture), so the entropy decoder does real work; written once per run.
const std::string& cameraJpeg() {
  static const std::string path = [] {
    std::string file =
        (std::filesystem::temp_directory_path() / ("bench_decode_" + std::to_string(getpid()) + ".jpg"))
            .string();
    Bitmap32 b(6000, 4000);
    std::uint32_t seed = 12345;
    for (int y = 0; y < b.height(); ++y) {
      Pixel* row = b.scanLine(y);
      for (int x = 0; x < b.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 28) - 8;
        const double s = std::sin(x * 0.004) * std::cos(y * 0.006);
        auto clamp = [](int v) { return unsigned(v < 0 ? 0 : v > 255 ? 255 : v); };
        row[x] = rgb(clamp(int(128 + 100 * s) + grain), clamp(int(90 + 60 * std::cos(x * 0.01)) + grain),
                     clamp(int(160 - 90 * s) + grain));
      }
    }
    if (!writePicture(b, file, 92).ok()) std::abort();
    std::atexit([] { std::filesystem::remove(cameraJpeg()); });
    return file;
  }();
  return path;
}

void report(benchmark::State& state, const Bitmap32& picture) {
  state.counters["bytes"] = double(picture.byteSize());
  state.counters["width"] = picture.width();
  state.counters["height"] = picture.height();
}

// The decode the cache would hold without a reduction: the whole 6000 x 4000 picture.
void BM_Decode24MpFull(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 last;
  for (auto _ : state) {
    Result<Bitmap32> r = readPicture(file);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r->data());
    last = std::move(r).value();
  }
  report(state, last);
}
BENCHMARK(BM_Decode24MpFull)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoded for a 1920 x 1080 screen: the DCT reduces by 2 to 3000 x 2000.
void BM_Decode24MpFor1080p(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 last;
  for (auto _ : state) {
    Result<Bitmap32> r = readPicture(file, {1920, 1080});
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r->data());
    last = std::move(r).value();
  }
  report(state, last);
}
BENCHMARK(BM_Decode24MpFor1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole first showing: reduced decode plus the bilinear placement into a 1080p frame
// (fitted: 1620 x 1080, centred), the frame being reused as the player reuses it.
void BM_FirstShowing24MpOn1080p(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 frame(1920, 1080, kBlack);
  Bitmap32 last;
  for (auto _ : state) {
    Result<Bitmap32> r = readPicture(file, {1920, 1080});
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    drawBilinear(frame, {150, 0, 1770, 1080}, r.value(), r->boundsRect());
    benchmark::DoNotOptimize(frame.data());
    last = std::move(r).value();
  }
  report(state, last);
}
BENCHMARK(BM_FirstShowing24MpOn1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: the full decode placed the same way.
void BM_FirstShowing24MpFullDecode(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 frame(1920, 1080, kBlack);
  Bitmap32 last;
  for (auto _ : state) {
    Result<Bitmap32> r = readPicture(file);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    drawBilinear(frame, {150, 0, 1770, 1080}, r.value(), r->boundsRect());
    benchmark::DoNotOptimize(frame.data());
    last = std::move(r).value();
  }
  report(state, last);
}
BENCHMARK(BM_FirstShowing24MpFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: libjpeg-turbo alone, reading the file and writing BGRX straight into the
// rows of a buffer that is reused, as fast as a full decode gets on this machine.
void turboDecode(const std::string& path, Bitmap32& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);  // exits on an error: the file is our own
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  out.setSize(int(cinfo.output_width), int(cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out.scanLine(int(cinfo.output_scanline)));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
}

void BM_Turbo24MpFullReused(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 out;
  turboDecode(file, out);  // the buffer is warm before the first timed decode
  for (auto _ : state) {
    turboDecode(file, out);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, out);
}
BENCHMARK(BM_Turbo24MpFullReused)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode24MpFullReused(benchmark::State& state) {
  const std::string& file = cameraJpeg();
  Bitmap32 out;
  if (!readPictureInto(file, out).ok()) std::abort();
  for (auto _ : state) {
    if (Status s = readPictureInto(file, out); !s.ok()) state.SkipWithError(s.error().c_str());
    benchmark::DoNotOptimize(out.data());
  }
  report(state, out);
}
BENCHMARK(BM_Decode24MpFullReused)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both decodes in turns, each into its own warm buffer, so the machine's load falls on both
// alike; the benchmark's time is ours, "turbo_ms" the reference's.
void BM_Decode24MpFullVsTurbo(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& file = cameraJpeg();
  Bitmap32 ours, theirs;
  if (!readPictureInto(file, ours).ok()) std::abort();
  turboDecode(file, theirs);
  double oursSeconds = 0, turboSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (Status s = readPictureInto(file, ours); !s.ok()) state.SkipWithError(s.error().c_str());
    benchmark::DoNotOptimize(ours.data());
    const auto middle = Clock::now();
    state.PauseTiming();
    const auto turboStart = Clock::now();
    turboDecode(file, theirs);
    benchmark::DoNotOptimize(theirs.data());
    turboSeconds += std::chrono::duration<double>(Clock::now() - turboStart).count();
    state.ResumeTiming();
    oursSeconds += std::chrono::duration<double>(middle - start).count();
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["turbo_ms"] = turboSeconds / n * 1e3;
  state.counters["ratio"] = turboSeconds > 0 ? oursSeconds / turboSeconds : 0;
  report(state, ours);
}
BENCHMARK(BM_Decode24MpFullVsTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
