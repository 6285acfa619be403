// A hashed index from row or column names to their numbers, used by the MPS
// reader in place of a scan over the name array. Where a name occurs more
// than once, the index keeps the first (lowest) number, so a look-up finds
// what a scan from number 0 would find.
#ifndef TABMODEL_NAME_INDEX_H
#define TABMODEL_NAME_INDEX_H

#include <cstdint>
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
  // One slot is half a cache line: the hash, the number, and the name
  // padded with NUL bytes (names hold no NUL byte), so that a look-up
  // usually touches one line.
  struct Slot {
    std::uint32_t hash = 0;
    int number = -1;  // -1: empty
    char text[NAME_LEN] = {};
  };
  static std::uint32_t hash_of(const char* padded);
  static bool pad(std::string_view name, char* padded);
  void grow();
  std::vector<Slot> slots_;  // size a power of two, at most half full
  std::size_t count_ = 0;
};

#endif  // TABMODEL_NAME_INDEX_H
