#include "name_index.h"

#include <cstring>

#include "alloc.h"

namespace {
constexpr std::size_t kMinSlots = 64;
}

// The name as a slot holds it; false when no stored name can be that long.
bool NameIndex::pad(std::string_view name, char* padded) {
  if (name.size() > NAME_LEN) return false;
  std::memset(padded, 0, NAME_LEN);
  std::memcpy(padded, name.data(), name.size());
  return true;
}

std::uint32_t NameIndex::hash_of(const char* padded) {
  // The padded name as three 8-byte words, each multiplied by its own odd
  // constant, then the high bits folded into the low ones that pick the
  // slot: a few instructions in place of one multiplication per character.
  static_assert(NAME_LEN == 24, "the hash reads the padded name as three words");
  std::uint64_t w[3];
  std::memcpy(w, padded, sizeof w);
  std::uint64_t h = (w[0] * 0x9e3779b97f4a7c15ull) ^ (w[1] * 0xc2b2ae3d27d4eb4full) ^
                    (w[2] * 0x165667b19e3779f9ull);
  h ^= h >> 32;
  h *= 0x85ebca6bull;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h);
}

void NameIndex::clear(std::size_t expected) {
  std::size_t size = kMinSlots;
  while (size < 2 * expected + 2) size *= 2;
  std::vector<Slot>().swap(slots_);  // gives the old tables' memory back
  std::vector<Padded>().swap(names_);
  resize_or_die(slots_, size);
}

void NameIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  resize_or_die(slots_, old.empty() ? kMinSlots : old.size() * 2);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.number < 0) continue;
    // Stored names are distinct, so the kept hash places each one without comparing text.
    std::size_t k = s.hash & mask;
    while (slots_[k].number >= 0) k = (k + 1) & mask;
    slots_[k] = s;
  }
}

void NameIndex::add(std::string_view name, int number) {
  char padded[NAME_LEN];
  if (!pad(name, padded)) return;
  if (2 * (names_.size() + 1) > slots_.size()) grow();
  if (names_.size() >= UINT32_MAX) alloc_failed("realloc");
  const std::uint32_t h = hash_of(padded);
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = h & mask;
  for (; slots_[k].number >= 0; k = (k + 1) & mask)
    if (slots_[k].hash == h && same(slots_[k], padded)) return;  // the first number stays
  allocate_or_die([&] {
    names_.emplace_back();
    return 0;
  });
  std::memcpy(names_.back().text, padded, NAME_LEN);
  slots_[k] = Slot{h, number, static_cast<std::uint32_t>(names_.size() - 1)};
}

int NameIndex::find(std::string_view name) const {
  char padded[NAME_LEN];
  if (slots_.empty() || !pad(name, padded)) return -1;
  const std::uint32_t h = hash_of(padded);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = h & mask; slots_[k].number >= 0; k = (k + 1) & mask)
    if (slots_[k].hash == h && same(slots_[k], padded)) return slots_[k].number;
  return -1;
}

void NameIndex::prefetch(std::string_view name) const {
  char padded[NAME_LEN];
  if (slots_.empty() || !pad(name, padded)) return;
  // Loads the home slot only; a name displaced by collisions may lie further on.
  __builtin_prefetch(&slots_[hash_of(padded) & (slots_.size() - 1)]);
}
