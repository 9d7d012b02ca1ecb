/*
 * Chooses which photo comes next while photos are added and removed. Each photo has an entry with
 * a stable id; enter and leave put that id into the containers of the chosen display order and
 * take it out again, and next draws from them. Order 2 draws tickets from a bag that is refilled
 * each cycle, order 1 draws at random, and any other value walks a sorted set. An entry's fields
 * that decide its position or tickets may change only between leave and enter, or the containers
 * no longer match it.
 */
#include "player/PhotoOrder.h"

#include <algorithm>
#include <utility>

namespace show {

bool PhotoOrder::KeyLess::operator()(const Key& a, const Key& b) const {
  if (a.time != b.time) return a.time < b.time;
  if (a.root != b.root) return a.root < b.root;
  return naturalLess(a.path, b.path);
}

PhotoOrder::PhotoOrder(OrderOptions options, std::uint32_t seed)
    : options_(options), random_(seed), recentPass_(options.recentFirst) {}

// With recentDays at 7 the limit lies 604800 seconds before options_.now; a date after now counts
// as recent too.
bool PhotoOrder::isRecent(std::int64_t taken) const {
  return options_.recentFirst && taken >= options_.now - std::int64_t(options_.recentDays) * 86400;
}

PhotoOrder::Key PhotoOrder::keyOf(const Entry& e) const {
  return Key{options_.byDateTaken ? e.taken : 0, e.root, e.path};
}

void PhotoOrder::add(const OrderedPhoto& photo) {
  if (auto it = ids_.find(photo.path); it != ids_.end()) {
    Entry& e = entries_[it->second];
    if (e.taken == photo.taken && e.root == photo.root) return;
    // Has to come before the fields change: the sorted sets find the entry by a key built from its
    // old root and date.
    leave(it->second);
    e.root = photo.root;
    e.taken = photo.taken;
    e.recent = isRecent(photo.taken);
    enter(it->second);
    return;
  }
  std::uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = std::uint32_t(entries_.size());
    entries_.emplace_back();
  }
  // The reference is taken only now, because growing the vector above may move its entries.
  Entry& e = entries_[id];
  e = Entry{};
  e.path = photo.path;
  e.root = photo.root;
  e.taken = photo.taken;
  e.recent = isRecent(photo.taken);
  e.alive = true;
  // A restored count may have waited for this photo. It must be in place before enter, which hands
  // out only the tickets still owed.
  if (auto p = pendingShown_.find(photo.path); p != pendingShown_.end()) {
    e.shown = p->second;
    pendingShown_.erase(p);
  }
  ids_.emplace(photo.path, id);
  enter(id);
}

void PhotoOrder::remove(const std::string& path) {
  const auto it = ids_.find(path);
  if (it == ids_.end()) return;
  const std::uint32_t id = it->second;
  leave(id);
  ids_.erase(it);
  entries_[id] = Entry{};
  // The slot is reused rather than erased, as the other containers refer to entries by index.
  free_.push_back(id);
}

void PhotoOrder::enter(std::uint32_t id) {
  Entry& e = entries_[id];
  switch (options_.displayOrder) {
    case 2:
      // Only showings still due get a ticket: with wanted(e) at 2 and one already shown, one is
      // added.
      for (int k = e.shown; k < wanted(e); ++k) addTicket(id);
      break;
    case 1:
      e.allPos = int(all_.size());
      all_.push_back(id);
      if (e.recent) {
        e.recentPos = int(recentAll_.size());
        recentAll_.push_back(id);
      }
      break;
    default:
      sorted_.emplace(keyOf(e), id);
      if (e.recent) sortedRecent_.emplace(keyOf(e), id);
      break;
  }
}

void PhotoOrder::leave(std::uint32_t id) {
  Entry& e = entries_[id];
  switch (options_.displayOrder) {
    case 2:
      for (int slot = 0; slot < 2; ++slot)
        if (e.ticket[slot] >= 0) dropTicket(id, slot);
      break;
    case 1:
      dropFrom(all_, entries_, &Entry::allPos, id);
      if (e.recentPos >= 0) dropFrom(recentAll_, entries_, &Entry::recentPos, id);
      break;
    default:
      sorted_.erase(keyOf(e));
      sortedRecent_.erase(keyOf(e));
      break;
  }
}

void PhotoOrder::addTicket(std::uint32_t id) {
  Entry& e = entries_[id];
  const int slot = e.ticket[0] < 0 ? 0 : 1;
  e.ticket[slot] = int(bag_.size());
  // A ticket holds the id and its slot in the lowest bit: id 5 in slot 1 is 11, and 11 >> 1 gives
  // 5 again. The entry stores the ticket's position in the bag, so it can be removed without a
  // search.
  bag_.push_back((id << 1) | std::uint32_t(slot));
}

void PhotoOrder::dropTicket(std::uint32_t id, int slot) {
  const std::size_t at = std::size_t(entries_[id].ticket[slot]);
  // Moving the ticket to the end first makes removal cheap; swapTickets updates the other ticket's
  // stored position.
  swapTickets(at, bag_.size() - 1);
  bag_.pop_back();
  entries_[id].ticket[slot] = -1;
}

void PhotoOrder::swapTickets(std::size_t a, std::size_t b) {
  if (a == b) return;
  std::swap(bag_[a], bag_[b]);
  // Runs after the swap, so each ticket's entry learns its new position, even when both belong to
  // one photo.
  entries_[bag_[a] >> 1].ticket[bag_[a] & 1] = int(a);
  entries_[bag_[b] >> 1].ticket[bag_[b] & 1] = int(b);
}

void PhotoOrder::newCycle() {
  // Restored counts belong to the cycle that just ended, so a photo that turns up later starts
  // afresh.
  pendingShown_.clear();
  for (std::uint32_t id = 0; id < entries_.size(); ++id) {
    Entry& e = entries_[id];
    if (!e.alive) continue;
    // Tickets can be left over when nextMixed starts a cycle early; without dropping them the
    // photo would hold too many.
    for (int slot = 0; slot < 2; ++slot)
      if (e.ticket[slot] >= 0) dropTicket(id, slot);
    e.shown = 0;
    for (int k = 0; k < wanted(e); ++k) addTicket(id);
  }
}

std::optional<std::uint32_t> PhotoOrder::nextMixed(std::optional<std::uint32_t> last) {
  if (bag_.empty()) newCycle();
  if (bag_.empty()) return std::nullopt;
  // The last photo's own tickets go to the end of the bag and the draw leaves them out,
  // so no photo follows itself.
  std::size_t held = 0;
  if (last) {
    for (int slot = 0; slot < 2; ++slot) {
      // Read anew for each slot, since moving the first ticket may have moved the second.
      const int at = entries_[*last].ticket[slot];
      if (at < 0) continue;
      swapTickets(std::size_t(at), bag_.size() - 1 - held);
      ++held;
    }
  }
  if (held == bag_.size() && ids_.size() > 1) {
    // Only the photo just shown is left in this cycle: it gives up its second showing
    // rather than come twice in a row, and a new cycle starts.
    newCycle();
    return nextMixed(last);
  }
  // The held tickets fill the end of the bag, so drawing below this bound skips them. When all are
  // held, only one photo exists and it may repeat.
  const std::size_t drawable = held == bag_.size() ? bag_.size() : bag_.size() - held;
  std::size_t at = std::size_t(random_(int(drawable)));
  if (bag_.size() == 3 && held == 0) {
    // Two of the last three tickets are one photo's: it goes now, or it would have to come
    // twice in a row at the end of the cycle.
    for (std::size_t k = 0; k < 3; ++k)
      if ((bag_[k] >> 1) == (bag_[(k + 1) % 3] >> 1)) at = k;
  }
  const std::uint32_t id = bag_[at] >> 1;
  dropTicket(id, int(bag_[at] & 1));
  ++entries_[id].shown;
  return id;
}

void PhotoOrder::dropFrom(std::vector<std::uint32_t>& v, std::vector<Entry>& entries, int Entry::*pos,
                          std::uint32_t id) {
  const std::size_t at = std::size_t(entries[id].*pos);
  v[at] = v.back();
  // The order matters when id is itself last in the vector: its position is written here and then
  // cleared to -1 below.
  entries[v[at]].*pos = int(at);
  v.pop_back();
  entries[id].*pos = -1;
}

std::optional<std::uint32_t> PhotoOrder::nextRandom(std::optional<std::uint32_t> last) {
  if (all_.empty()) return std::nullopt;
  // Recent photos stand in both lists and so come up twice as often: with 8 photos, 2 of them
  // recent, a recent one has 2 chances in 10 and another 1 in 10.
  const std::size_t total = all_.size() + recentAll_.size();
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::size_t r = std::size_t(random_(int(total)));
    const std::uint32_t id = r < all_.size() ? all_[r] : recentAll_[r - all_.size()];
    if (!last || id != *last || all_.size() < 2) return id;
  }
  // Reached only with a last photo and at least two to choose from, so one of the first two
  // differs from it.
  return all_[0] != *last ? all_[0] : all_[1];
}

std::optional<std::uint32_t> PhotoOrder::stepSequential() {
  if (sorted_.empty()) return std::nullopt;
  for (int pass = 0; pass < 3; ++pass) {
    const auto& set = recentPass_ ? sortedRecent_ : sorted_;
    // Continues from the key, not from an iterator, so the walk goes on correctly even if the last
    // photo has been removed or others were added.
    const auto it = passKey_ ? set.upper_bound(*passKey_) : set.begin();
    if (it != set.end()) {
      passKey_ = it->first;
      return it->second;
    }
    // This pass is over: the recent ones lead every pass over all of them.
    passKey_.reset();
    // A pass over the recent photos is chosen only when there are some, so the next turn of the
    // loop starts at the front of a set that is not empty.
    recentPass_ = !recentPass_ && options_.recentFirst && !sortedRecent_.empty();
  }
  return std::nullopt;
}

std::optional<std::uint32_t> PhotoOrder::nextSequential(std::optional<std::uint32_t> last) {
  std::optional<std::uint32_t> id = stepSequential();
  // Where two passes meet, the same photo can end one and open the next: with P alone recent and P
  // first of all, P would follow itself, so a second step moves on.
  if (id && last && *id == *last && ids_.size() > 1) id = stepSequential();
  return id;
}

std::optional<std::string> PhotoOrder::next() {
  std::optional<std::uint32_t> last;
  // The last photo is remembered by path because its id may since have been given to another; if
  // it is gone, nothing is held back.
  if (auto it = ids_.find(lastPath_); it != ids_.end()) last = it->second;
  std::optional<std::uint32_t> id;
  switch (options_.displayOrder) {
    case 2:
      id = nextMixed(last);
      break;
    case 1:
      id = nextRandom(last);
      break;
    default:
      id = nextSequential(last);
      break;
  }
  if (!id) return std::nullopt;
  lastPath_ = entries_[*id].path;
  return lastPath_;
}

CyclePlace PhotoOrder::place() const {
  CyclePlace place;
  place.lastPath = lastPath_;
  if (passKey_) {
    place.lastPath = passKey_->path;
    place.lastTaken = passKey_->time;
    place.lastRoot = passKey_->root;
  }
  place.recentPass = recentPass_;
  for (const Entry& e : entries_)
    if (e.alive && e.shown > 0) place.shown.push_back({e.path, e.shown});
  // Counts still waiting for their photo are saved as well, or they would be lost if the place is
  // taken before those photos are added.
  for (const auto& [path, times] : pendingShown_) place.shown.push_back({path, times});
  return place;
}

void PhotoOrder::restore(const CyclePlace& place) {
  lastPath_ = place.lastPath;
  if (!place.lastPath.empty()) passKey_ = Key{place.lastTaken, place.lastRoot, place.lastPath};
  recentPass_ = place.recentPass && options_.recentFirst;
  if (options_.displayOrder != 2) return;
  for (const CyclePlace::Shown& s : place.shown) {
    const std::uint8_t times = std::min<std::uint8_t>(s.times, 2);
    if (auto it = ids_.find(s.path); it != ids_.end()) {
      // Tickets handed out under the old count are withdrawn first, then enter issues what the
      // restored count leaves. This lets restore run before or after the photos are added.
      leave(it->second);
      entries_[it->second].shown = times;
      enter(it->second);
    } else {
      pendingShown_[s.path] = times;
    }
  }
}

}  // namespace show
