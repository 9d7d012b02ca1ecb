// Placeholder reader (std::filesystem only, no watch, no lock) until the system reader lands.
#include "platform/FolderReader.h"

#include <chrono>
#include <fstream>
#include <system_error>

namespace show {

namespace fs = std::filesystem;

namespace {

std::int64_t seconds(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

class SimpleReader final : public FolderReader {
 public:
  Result<std::vector<FolderEntry>> list(const std::string& folder) override {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec), end;
    if (ec) return fail(folder + ": " + ec.message());
    std::vector<FolderEntry> out;
    for (; it != end; it.increment(ec)) {
      if (ec) return fail(folder + ": " + ec.message());
      FolderEntry e;
      e.name = it->path().filename().string();
      e.folder = it->is_directory(ec) && !it->is_symlink(ec);
      e.hidden = !e.name.empty() && e.name[0] == '.';
      if (!e.folder) e.size = std::int64_t(it->file_size(ec));
      e.modified = seconds(it->last_write_time(ec));
      out.push_back(std::move(e));
    }
    return out;
  }
  Result<std::int64_t> folderTime(const std::string& folder) override {
    std::error_code ec;
    const auto t = fs::last_write_time(fs::path(folder), ec);
    if (ec) return fail(folder + ": " + ec.message());
    return seconds(t);
  }
  Result<std::vector<std::uint8_t>> readStart(const std::string& file, std::size_t maxBytes) override {
    std::ifstream in(fs::path(file), std::ios::binary);
    if (!in) return fail(file + ": cannot be read");
    std::vector<std::uint8_t> bytes(maxBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(maxBytes));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
  }
  std::unique_ptr<FolderWatch> watch(const std::vector<std::string>&,
                                     std::function<void(const std::string&)>) override {
    return nullptr;
  }
  std::unique_ptr<HeldLock> tryLock(const fs::path&) override { return std::make_unique<HeldLock>(); }
  std::int64_t now() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

FolderReader& systemFolderReader() {
  static SimpleReader reader;
  return reader;
}

}  // namespace show
