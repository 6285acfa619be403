// A map from names to numbers in one open-addressed table, for the LP
// readers' look-ups of rows and columns by name. The names themselves stand
// one after another in one buffer, so a look-up touches one slot and, when
// the hashes agree, one stretch of that buffer: no node per name, no
// allocation per name.
#ifndef TABMODEL_FLAT_NAME_MAP_H
#define TABMODEL_FLAT_NAME_MAP_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"

class FlatNameMap {
 public:
  // The number recorded for the name, or -1.
  int find(std::string_view name) const {
    if (slots_.empty()) return -1;
    const std::uint64_t h = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = h & mask; slots_[k].number >= 0; k = (k + 1) & mask)
      if (slots_[k].hash == h && same(slots_[k], name)) return slots_[k].number;
    return -1;
  }
  std::size_t count(std::string_view name) const { return find(name) >= 0 ? 1 : 0; }
  // Records the name with its number (at least 0) unless the name is
  // already there; true when it was added.
  bool emplace(std::string_view name, int number) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    const std::uint64_t h = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = h & mask;
    for (; slots_[k].number >= 0; k = (k + 1) & mask)
      if (slots_[k].hash == h && same(slots_[k], name)) return false;
    allocate_or_die([&] {
      text_.append(name);
      return 0;
    });
    slots_[k] = Slot{h, text_.size() - name.size(), name.size(), number};
    count_++;
    return true;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t offset = 0;  // of the name in text_
    std::size_t length = 0;
    int number = -1;  // -1: empty
  };
  static std::uint64_t hash_of(std::string_view name) {
    return std::hash<std::string_view>{}(name);
  }
  bool same(const Slot& s, std::string_view name) const {
    return s.length == name.size() && std::memcmp(text_.data() + s.offset, name.data(), s.length) == 0;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    resize_or_die(slots_, old.empty() ? 64 : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.number < 0) continue;
      std::size_t k = s.hash & mask;
      while (slots_[k].number >= 0) k = (k + 1) & mask;
      slots_[k] = s;
    }
  }
  std::vector<Slot> slots_;  // size a power of two, at most half full
  std::size_t count_ = 0;
  std::string text_;  // every recorded name, one after another
};

#endif  // TABMODEL_FLAT_NAME_MAP_H
