// The order in which the followed photos are shown, over a set that changes while the show
// runs (photos found, gone, their dates read):
//   0 sequential: by path (naturalLess; followed folders in their order),
//     or by the date taken first (byDateTaken); after the last one the first again.
//   1 random: any photo, never the same one twice in a row.
//   2 mixed: every photo once per cycle in a random order, then a new cycle; a photo found
//     during a cycle joins it, one gone leaves it, and a cycle never starts with the photo
//     just shown.
// With recentFirst the photos taken in the last recentDays count twice: twice per cycle
// (mixed; never twice in a row), twice as likely (random), or a pass over the recent ones
// in front of every pass over all (sequential).
// The place in the cycle can be taken out and put back (CyclePlace, by path), so the next
// run continues where this one stopped. Not thread-safe: its owner locks around it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/NaturalOrder.h"
#include "player/FolderIndex.h"
#include "player/Random.h"

namespace show {

struct OrderOptions {
  int displayOrder = 0;
  bool byDateTaken = false;
  bool recentFirst = false;
  int recentDays = 30;
  std::int64_t now = 0;  // seconds since 1970: what "recent" is measured from
};

struct OrderedPhoto {
  std::string path;
  std::uint32_t root = 0;  // which followed folder: the sequential order keeps their order
  std::int64_t taken = 0;
};

class PhotoOrder {
 public:
  PhotoOrder(OrderOptions options, std::uint32_t seed);

  // A photo found, or one whose date changed (it may become recent, or move in the order).
  void add(const OrderedPhoto& photo);
  void remove(const std::string& path);
  [[nodiscard]] bool contains(const std::string& path) const { return ids_.count(path) != 0; }
  [[nodiscard]] std::size_t size() const { return ids_.size(); }

  // The path of the next photo to show; nullopt when none is known.
  [[nodiscard]] std::optional<std::string> next();

  [[nodiscard]] CyclePlace place() const;
  // Puts a kept place back; photos it names that are not known yet take it up when added.
  void restore(const CyclePlace& place);

 private:
  struct Key {
    std::int64_t time = 0;
    std::uint32_t root = 0;
    std::string path;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };
  struct Entry {
    std::string path;
    std::uint32_t root = 0;
    std::int64_t taken = 0;
    bool recent = false;
    bool alive = false;
    std::uint8_t shown = 0;    // mixed: times shown in this cycle
    int ticket[2] = {-1, -1};  // mixed: where its tickets are in bag_
    int allPos = -1;           // random: place in all_
    int recentPos = -1;        // random: place in recentAll_
  };

  [[nodiscard]] bool isRecent(std::int64_t taken) const;
  [[nodiscard]] int wanted(const Entry& e) const { return options_.recentFirst && e.recent ? 2 : 1; }
  [[nodiscard]] Key keyOf(const Entry& e) const;
  void enter(std::uint32_t id);
  void leave(std::uint32_t id);
  // mixed
  void addTicket(std::uint32_t id);
  void dropTicket(std::uint32_t id, int slot);
  void swapTickets(std::size_t a, std::size_t b);
  void newCycle();
  std::optional<std::uint32_t> nextMixed(std::optional<std::uint32_t> last);
  // random
  static void dropFrom(std::vector<std::uint32_t>& v, std::vector<Entry>& entries, int Entry::*pos,
                       std::uint32_t id);
  std::optional<std::uint32_t> nextRandom(std::optional<std::uint32_t> last);
  // sequential
  std::optional<std::uint32_t> nextSequential(std::optional<std::uint32_t> last);
  std::optional<std::uint32_t> stepSequential();

  OrderOptions options_;
  Random random_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::string lastPath_;
  // mixed: one entry per ticket, (id << 1) | ticket slot
  std::vector<std::uint32_t> bag_;
  std::unordered_map<std::string, std::uint8_t> pendingShown_;
  // random
  std::vector<std::uint32_t> all_, recentAll_;
  // sequential
  std::map<Key, std::uint32_t, KeyLess> sorted_, sortedRecent_;
  std::optional<Key> passKey_;  // the last one taken in the current pass
  bool recentPass_ = false;
};

}  // namespace show
