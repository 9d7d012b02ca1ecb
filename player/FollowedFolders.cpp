// Placeholder until the folder index lands: a source that knows no photo.
#include "player/PhotoSource.h"

namespace show {

namespace {

class NoPhotos final : public PhotoSource {
 public:
  void start() override {}
  std::optional<Photo> next() override { return std::nullopt; }
  void passOver(const std::string&) override {}
  std::size_t count() const override { return 0; }
  void stop() override {}
};

}  // namespace

std::unique_ptr<PhotoSource> followFolders(FolderReader&, FollowOptions, std::uint32_t) {
  return std::make_unique<NoPhotos>();
}

}  // namespace show
