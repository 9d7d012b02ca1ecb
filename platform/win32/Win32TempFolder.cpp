// The private temporary folder on Windows: a new folder inside the user's own temporary
// folder (under the profile, so other users cannot reach it), named
// "showplayer-<pid>-<random>" like the Linux one so a later run can tell a dead owner.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/TempFolder.h"

namespace show {

namespace {

constexpr wchar_t kPrefix[] = L"showplayer-";

std::filesystem::path userTempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  return std::filesystem::path(std::wstring(buffer, n));
}

bool processAlive(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to open
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

}  // namespace

void removeStaleTempFolders(const std::filesystem::path& root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::wstring rest = name.substr(std::size(kPrefix) - 1);
    const size_t dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring::npos) continue;
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(rest.c_str(), &end, 10);
    if (end != rest.c_str() + dash || pid == 0 || pid == GetCurrentProcessId()) continue;
    // A junction or link under this name is never followed.
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (processAlive(pid)) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

namespace {

std::filesystem::path& folder() {
  static std::filesystem::path folder;
  return folder;
}

void removeFolderAtExit() {
  std::error_code ec;
  if (!folder().empty()) std::filesystem::remove_all(folder(), ec);
}

Result<std::filesystem::path> createFolder() {
  const std::filesystem::path root = userTempRoot();
  if (root.empty()) return fail("the system names no temporary folder");
  removeStaleTempFolders(root);
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  unsigned seed = static_cast<unsigned>(counter.QuadPart) ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 1664525u + 1013904223u;
    const std::filesystem::path candidate =
        root / (kPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(seed % 1000000u));
    // CreateDirectory fails on an existing name, so nothing planted there is ever used.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      folder() = candidate;
      std::atexit(removeFolderAtExit);
      return folder();
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return fail("cannot create a temporary folder in " + root.string());
}

}  // namespace

Result<std::filesystem::path> getTempFolder() {
  static const Result<std::filesystem::path> folder = createFolder();
  return folder;
}

}  // namespace show
