#include "shells/windows/Win32FolderPicker.h"

#include <shobjidl.h>

#include "platform/win32/Win32Com.h"
#include "platform/win32/Win32Text.h"

namespace show {

std::optional<std::string> pickFolderDialog(HWND owner) {
  // The dialog wants a single-threaded apartment. A thread that joined the multithreaded
  // one already (the picture decoder's) keeps it: the dialog still runs there.
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct Leave {
    bool joined;
    ~Leave() {
      if (joined) CoUninitialize();
    }
  } leave{SUCCEEDED(joined)};

  Com<IFileOpenDialog> dialog;
  if (FAILED(
          CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out()))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Only a folder with a path: the reader lists folders by their path, not through the shell.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Add a folder of photos");
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, too
  Com<IShellItem> item;
  if (FAILED(dialog->GetResult(item.out()))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::string chosen = narrow(path);
  CoTaskMemFree(path);
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace show
