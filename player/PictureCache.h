// The decoded pictures of the show, one slot per item (ImageCache). A picture is decoded
// the first time its item is shown and kept for the next showings, so a show normally
// decodes each file once. The cache holds at most a memory budget of pixels: when a new
// picture would go over it, the pictures shown least recently are dropped, and a dropped
// picture is extracted and decoded again when its item returns. Without the bound a show
// of hundreds of camera pictures would exhaust memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "graphics/Bitmap32.h"

namespace show {

class PictureCache {
 public:
  // A quarter of the machine's memory, at most 1 GiB; 256 MiB when the size is unknown.
  [[nodiscard]] static std::size_t defaultBudget(std::size_t physicalMemoryBytes);
  // The budget of a show on a width x height screen: room for kScreenfuls pictures of the
  // screen's size (a photo decoded for the screen is about one: the decoder reduces it by
  // halves while it still covers its place), within defaultBudget. Pictures kept beyond
  // that would only spare a decode that the read-ahead worker does while a slide shows.
  [[nodiscard]] static std::size_t screenBudget(int width, int height, std::size_t physicalMemoryBytes);
  static constexpr int kScreenfuls = 4;

  explicit PictureCache(std::size_t budgetBytes = std::size_t(256) << 20) : budget_(budgetBytes) {}

  // Empties every slot and makes itemCount of them.
  void reset(int itemCount);
  [[nodiscard]] int size() const { return int(slots_.size()); }

  // The slot's Loaded flag.
  [[nodiscard]] bool loaded(int index) const;
  // The picture of a loaded slot, marked as the most recently shown; nullptr otherwise.
  [[nodiscard]] Bitmap32* use(int index);
  // The picture of a loaded slot without marking it shown (a slide made ahead); nullptr
  // otherwise.
  [[nodiscard]] const Bitmap32* peek(int index) const {
    return loaded(index) ? &slots_[std::size_t(index)].picture : nullptr;
  }
  // Stores the picture of slot `index` and drops least recently shown pictures until the
  // total is within the budget again. The new picture itself always stays, even when it
  // alone is larger than the budget (it is on its way to the screen). With `evicted`, the
  // dropped pictures are moved there instead of freed (freeing a large one takes a while, so
  // the slide change leaves it to the read-ahead worker).
  Bitmap32& store(int index, Bitmap32&& picture, std::vector<Bitmap32>* evicted = nullptr);
  // Frees every picture (the end of the show).
  void clear();

  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] std::size_t budget() const { return budget_; }
  void setBudget(std::size_t budgetBytes) { budget_ = budgetBytes; }
  // Pictures dropped to stay within the budget so far.
  [[nodiscard]] long evictions() const { return evictions_; }

 private:
  struct Slot {
    bool loaded = false;
    Bitmap32 picture;
    std::list<int>::iterator lru;  // position in order_ while Loaded
  };
  void drop(int index, std::vector<Bitmap32>* evicted = nullptr);

  std::vector<Slot> slots_;
  std::list<int> order_;  // loaded slots, least recently shown first
  std::size_t bytes_ = 0;
  std::size_t budget_;
  long evictions_ = 0;
};

}  // namespace show
