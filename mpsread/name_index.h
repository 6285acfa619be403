// A hashed index from row or column names to their numbers, used by the MPS
// reader in place of a scan over the name array. Where a name occurs more
// than once, the index keeps the first (lowest) number, so a look-up finds
// what a scan from number 0 would find.
#ifndef TABMODEL_NAME_INDEX_H
#define TABMODEL_NAME_INDEX_H

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tabmodel.h"

class NameIndex {
 public:
  // Empties the index, with room for about `expected` names.
  void clear(std::size_t expected = 0);
  // Records the name with its number unless the name is already there.
  // Numbers must be added in increasing order for "first wins" to hold.
  void add(std::string_view name, int number);
  // The number recorded for the name, or -1.
  int find(std::string_view name) const;
  // Starts loading the name's slot into cache, ahead of a find().
  void prefetch(std::string_view name) const;

 private:
  // A slot is twelve bytes: the hash, the number and where the
  // padded name stands in names_. A look-up that misses touches one slot
  // only, and the table that grows and is rehashed is small.
  struct Slot {
    std::uint32_t hash = 0;
    int number = -1;         // -1: empty
    std::uint32_t name = 0;  // position in names_
  };
  // A name padded with NUL bytes (names hold no NUL byte).
  struct Padded {
    char text[NAME_LEN];
  };
  static std::uint32_t hash_of(const char* padded);
  static bool pad(std::string_view name, char* padded);
  bool same(const Slot& s, const char* padded) const {
    return std::memcmp(names_[s.name].text, padded, NAME_LEN) == 0;
  }
  void grow();
  std::vector<Slot> slots_;    // size a power of two, at most half full
  std::vector<Padded> names_;  // the names in the order they were added
};

#endif  // TABMODEL_NAME_INDEX_H
