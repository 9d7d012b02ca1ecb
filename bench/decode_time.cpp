// How long this system's picture reader takes for one picture, decoded as the player decodes
// a slide (reduced for a screen of W x H) or whole (0x0): the fastest and the median of N
// decodes, after one to warm up. The same program is built for Windows (decode_time.exe), so
// one photo can be timed through the system's decoders under Wine and through ours on Linux.
// The processor time of the process is given beside the wall time, which a busy machine
// stretches.
//
//   decode_time FILE [WxH] [N]        (defaults: 1920x1080, 5)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PictureReader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

// Milliseconds of processor time this process has used, on every thread.
double processorMs() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
#else
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: decode_time FILE [WxH] [N]\n");
    return 2;
  }
  show::PictureSize box{1920, 1080};
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &box.width, &box.height) != 2) {
    std::fprintf(stderr, "decode_time: the size is WxH, not %s\n", argv[2]);
    return 2;
  }
  const int n = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<double> ms, cpu;
  int width = 0, height = 0;
  for (int i = 0; i <= n; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processorMs();
    auto picture = show::readPicture(argv[1], box);
    const double cpuEnd = processorMs();
    const auto end = std::chrono::steady_clock::now();
    if (!picture.ok()) {
      std::fprintf(stderr, "decode_time: %s\n", picture.error().c_str());
      return 1;
    }
    width = picture.value().width();
    height = picture.value().height();
    if (i == 0) continue;
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    cpu.push_back(cpuEnd - cpuStart);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "%s -> %d x %d: wall fastest %.0f ms, median %.0f ms; processor fastest %.0f ms, median %.0f ms (%d)\n",
      argv[1], width, height, ms.front(), ms[ms.size() / 2], cpu.front(), cpu[cpu.size() / 2], n);
  return 0;
}
