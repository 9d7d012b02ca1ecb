// Qt's image reader loads its format plugins the first time it is asked for a format, one
// after another until one takes it (JPEG is the last of ten on Debian): some 15 ms spent in
// the dynamic loader before the first picture can be decoded. Asking once on a thread of its
// own while the program starts takes that off the first picture's way; a decode that comes
// before the loading is done waits for it inside Qt, as it would have loaded them anyway.
#pragma once

#include <thread>

namespace show {

// Starts the loading; the destructor waits for it. Made after the application object and
// gone before it.
class ReaderWarmUp {
 public:
  ReaderWarmUp();
  ~ReaderWarmUp();
  ReaderWarmUp(const ReaderWarmUp&) = delete;
  ReaderWarmUp& operator=(const ReaderWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace show
