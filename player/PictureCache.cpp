/*
 * Keeps decoded pictures in slots addressed by item index, with a linked list ordering the loaded
 * ones by use and a byte count of their total. Storing drops pictures from the front of the list
 * until the new one fits, and using one moves it to the back. Slots, list and count have to change
 * together.
 */
#include "player/PictureCache.h"

#include <algorithm>

namespace show {

std::size_t PictureCache::defaultBudget(std::size_t physical) {
  constexpr std::size_t kMax = std::size_t(1) << 30;
  if (physical == 0) return std::size_t(256) << 20;
  return std::min(physical / 4, kMax);
}

std::size_t PictureCache::screenBudget(int width, int height, std::size_t physical) {
  const std::size_t all = defaultBudget(physical);
  if (width <= 0 || height <= 0) return all;
  return std::min(all, std::size_t(kScreenfuls) * std::size_t(width) * std::size_t(height) * 4);
}

void PictureCache::reset(int itemCount) {
  clear();
  slots_.clear();
  slots_.resize(std::size_t(std::max(itemCount, 0)));
}

bool PictureCache::loaded(int index) const {
  return index >= 0 && index < size() && slots_[std::size_t(index)].loaded;
}

Bitmap32* PictureCache::use(int index) {
  if (!loaded(index)) return nullptr;
  Slot& s = slots_[std::size_t(index)];
  // splice relinks the node in place, so the iterator kept in the slot stays valid.
  order_.splice(order_.end(), order_, s.lru);
  return &s.picture;
}

void PictureCache::drop(int index, std::vector<Bitmap32>* evicted) {
  Slot& s = slots_[std::size_t(index)];
  // The size has to be taken off before the picture may be moved away.
  bytes_ -= s.picture.byteSize();
  if (evicted) evicted->push_back(std::move(s.picture));
  s.picture.release();
  s.loaded = false;
  order_.erase(s.lru);
}

Bitmap32& PictureCache::store(int index, Bitmap32&& picture, std::vector<Bitmap32>* evicted) {
  Slot& s = slots_.at(std::size_t(index));
  if (s.loaded) drop(index, evicted);
  // Make room before the new picture counts, so the one being stored is never the victim.
  const std::size_t need = picture.byteSize();
  // The empty check ends the loop when the new picture alone exceeds the budget.
  while (!order_.empty() && bytes_ + need > budget_) {
    drop(order_.front(), evicted);
    ++evictions_;
  }
  s.picture = std::move(picture);
  s.loaded = true;
  s.lru = order_.insert(order_.end(), index);
  bytes_ += need;
  return s.picture;
}

void PictureCache::clear() {
  for (Slot& s : slots_) {
    s.picture.release();
    s.loaded = false;
  }
  order_.clear();
  bytes_ = 0;
}

}  // namespace show
