// The tool's strings are UTF-8 (JSON, and the Windows command line once widened), but a
// std::filesystem::path made from a plain std::string is decoded with the system's code
// page on Windows: a name in any other script would come out garbled. Going through
// char8_t says the bytes are UTF-8 on every system (on Linux nothing is converted).
#pragma once

#include <filesystem>
#include <string>

namespace showtool {

inline std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace showtool
