// A map from names to numbers in one open-addressed table, for the LP
// readers' look-ups of rows and columns by name: no node and no allocation
// per name, and a short name is compared where its slot stands.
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
    const std::uint32_t h = hash_of(name);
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
    const std::uint32_t h = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = h & mask;
    for (; slots_[k].number >= 0; k = (k + 1) & mask)
      if (slots_[k].hash == h && same(slots_[k], name)) return false;
    Slot& s = slots_[k];
    s.hash = h;
    s.length = name.size();
    if (name.size() <= kInline) {
      std::memcpy(s.text, name.data(), name.size());
    } else {
      const std::size_t offset = text_.size();
      allocate_or_die([&] {
        text_.append(name);
        return 0;
      });
      std::memcpy(s.text, &offset, sizeof offset);
    }
    s.number = number;
    count_++;
    return true;
  }

 private:
  // A short name stands in its slot, so that a look-up touches one cache
  // line; a longer one in text_, its slot holding where.
  static constexpr std::size_t kInline = 16;
  struct Slot {
    std::uint32_t hash = 0;
    int number = -1;  // -1: empty
    std::size_t length = 0;
    char text[kInline] = {};  // the name, or its offset in text_
  };
  static_assert(sizeof(std::size_t) <= kInline);
  static std::uint32_t hash_of(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
  bool same(const Slot& s, std::string_view name) const {
    if (s.length != name.size()) return false;
    if (s.length <= kInline) return std::memcmp(s.text, name.data(), s.length) == 0;
    std::size_t offset;
    std::memcpy(&offset, s.text, sizeof offset);
    return std::memcmp(text_.data() + offset, name.data(), s.length) == 0;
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
  std::string text_;  // the names longer than kInline, one after another
};

#endif  // TABMODEL_FLAT_NAME_MAP_H
