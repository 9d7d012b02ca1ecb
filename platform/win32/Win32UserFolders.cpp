// The user's folders on Windows, from the known folders: Pictures, and the local
// application data under which the cache lives (not roaming: an index of this machine's
// view of the folders has no business travelling with the profile).
#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "platform/UserFolders.h"
#include "platform/win32/Win32Text.h"

namespace show {

namespace {

std::optional<std::wstring> knownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::wstring> out;
  if (SUCCEEDED(hr) && path) out = path;
  CoTaskMemFree(path);
  return out;
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::vector<std::string> defaultPhotoFolders() {
  const auto pictures = knownFolder(FOLDERID_Pictures);
  if (!pictures || !isFolder(*pictures)) return {};
  return {narrow(*pictures)};
}

Result<std::filesystem::path> userCacheFolder() {
  const auto local = knownFolder(FOLDERID_LocalAppData);
  if (!local) return fail("cannot find your local application data folder");
  const std::wstring folder = *local + L"\\Pavonetrix";
  // Made with the folder's inherited rights: the profile's own folder is the user's alone.
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS)
      return fail("cannot create " + narrow(folder) + " (error " + std::to_string(error) + ")");
  }
  if (!isFolder(folder)) return fail(narrow(folder) + " is not a folder");
  return std::filesystem::path(folder);
}

}  // namespace show
