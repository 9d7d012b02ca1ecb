#include "player/PictureCache.h"

#include <algorithm>

namespace show {

std::size_t PictureCache::DefaultBudget(std::size_t physical) {
  constexpr std::size_t kMax = std::size_t(1) << 30;
  if (physical == 0) return std::size_t(256) << 20;
  return std::min(physical / 4, kMax);
}

void PictureCache::reset(int itemCount) {
  clear();
  slots_.clear();
  slots_.resize(std::size_t(std::max(itemCount, 0)));
}

bool PictureCache::loaded(int index) const {
  return index >= 0 && index < size() && slots_[std::size_t(index)].Loaded;
}

Bitmap32* PictureCache::use(int index) {
  if (!loaded(index)) return nullptr;
  Slot& s = slots_[std::size_t(index)];
  order_.splice(order_.end(), order_, s.lru);
  return &s.Picture;
}

void PictureCache::drop(int index) {
  Slot& s = slots_[std::size_t(index)];
  bytes_ -= s.Picture.byteSize();
  s.Picture.release();
  s.Loaded = false;
  order_.erase(s.lru);
}

Bitmap32& PictureCache::store(int index, Bitmap32&& picture) {
  Slot& s = slots_.at(std::size_t(index));
  if (s.Loaded) drop(index);
  // Make room before the new picture counts, so the one being stored is never the victim.
  const std::size_t need = picture.byteSize();
  while (!order_.empty() && bytes_ + need > budget_) {
    drop(order_.front());
    ++evictions_;
  }
  s.Picture = std::move(picture);
  s.Loaded = true;
  s.lru = order_.insert(order_.end(), index);
  bytes_ += need;
  return s.Picture;
}

void PictureCache::clear() {
  for (Slot& s : slots_) {
    s.Picture.release();
    s.Loaded = false;
  }
  order_.clear();
  bytes_ = 0;
}

}  // namespace show
