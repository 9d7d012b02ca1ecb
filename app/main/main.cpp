// The player a show is built on. For now it finds its own package and says what it holds;
// the desktop shells take over this entry point.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "package/ShowPackage.h"

int main() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "%s\n(cannot locate the program file)\n", show::kLoaderFailureMessage);
    return 1;
  }
  auto package = show::readShowPackage(self, false);
  if (!package) {
    std::fprintf(stderr, "%s\n(%s)\n", show::kLoaderFailureMessage, package.error().c_str());
    return 1;
  }
  const show::ShowPackage& p = package.value();
  std::printf("\"%s\": %zu items, %zu masks, %zu melodies, data at %lld\n", p.Title().c_str(),
              p.Items.size(), p.Masks.size(), p.Melodies.size(), static_cast<long long>(p.DataStart));
  return 0;
}
