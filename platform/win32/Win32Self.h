// This program's own executable file, however long its path.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace show {

// Empty when the system cannot say.
inline std::filesystem::path selfPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace show
