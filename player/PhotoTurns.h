// Which slide comes next in a show that follows folders: a photo of the source, or one of
// the show's own items.
//
// Replacing (the default), every slide is the source's next photo; while it knows none (a
// walk that has only begun, folders without photos) the show's own items stand in, as in a
// show that follows nothing. Joining, the show's own items are members of the cycle: they
// are spread evenly among the photos, one after every count / items photos (at least one),
// so each of them comes about as often as each photo.
//
// Photos that cannot be shown are passed over and the next is tried in their place; after a
// few in a row the slide gives up on photos once (backOff), so a folder of broken files
// costs a handful of tries per slide instead of a busy loop.
#pragma once

#include <optional>
#include <string>

#include "player/PhotoSource.h"

namespace show {

class PhotoTurns {
 public:
  // Tries in a row, in one slide's place, before the slide goes to the show's own items.
  static constexpr int kTriesPerSlide = 8;

  PhotoTurns(PhotoSource& source, bool join) : source_(source), join_(join) {}

  struct Turn {
    std::optional<Photo> photo;  // nullopt: the show's own next item
    bool standIn = false;        // the own item stands in because no photo was known
  };
  // The next slide. `ownItems`: how many items the show has.
  [[nodiscard]] Turn next(int ownItems);
  // A photo has been shown: the tries start again.
  void shown() { tries_ = 0; }
  // `path` could not be shown: the source passes it over. True while another photo may be
  // tried in this slide's place; false when the slide gives up on photos (the next turn is
  // an own item, and the tries start again).
  bool failed(const std::string& path);

 private:
  PhotoSource& source_;
  bool join_;
  int sinceOwn_ = 0;  // photos since the last own item (joining)
  int tries_ = 0;
  bool backOff_ = false;
};

}  // namespace show
