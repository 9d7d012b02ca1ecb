// SIGTERM and SIGINT are handled on the GUI thread, which closes the show in order; but
// that thread can be busy for a while (decoding a large picture, inflating an item). The
// guard makes sure the process still ends promptly: when a signal has come and the orderly
// end has not finished within the grace, it removes the temporary folder and ends the
// process from its own thread.
#pragma once

#include <chrono>
#include <filesystem>

namespace show {

class TerminationGuard {
 public:
  // Starts the guard's thread; armed as soon as the signal handlers are, so that no moment
  // of the start is left without it.
  static void arm(std::chrono::milliseconds grace);
  // The folder the guard removes if it has to end the run (none until it is known).
  static void setTempFolder(const std::filesystem::path& folder);
  // From a signal handler (async-signal-safe): the run is to end.
  static void signalled();
  // The orderly end is complete; the guard has nothing more to do.
  static void finished();
};

}  // namespace show
