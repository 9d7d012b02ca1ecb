// Drops the lines of system libraries that write to standard error on their own, past
// any logging switch: the video decoding library asked by the media backend for a
// hardware driver the machine does not have says so on every clip. Everything else that
// goes to standard error (the program's own messages) passes unchanged.
#pragma once

#include <string_view>

namespace show {

// True for a line that is such a note.
[[nodiscard]] bool isLibraryNoise(std::string_view line);

// From now on standard error passes the filter (a pipe and a thread); false when it could
// not be set up, and standard error stays as it was.
bool filterStandardError();
// Sends what is still in the pipe on and makes standard error direct again; call before
// the program returns from main.
void endStandardErrorFilter();

}  // namespace show
