// The readers' name look-ups: the MPS name index (padded names of at most
// NAME_LEN characters) and the LP readers' flat name map (names of any
// length), each checked against an ordered map over the same names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flat_name_map.h"
#include "name_index.h"

namespace {

// Names that meet at the edges: empty, one character, the lengths around
// the map's inline limit and the index's NAME_LEN, prefixes of each other,
// and names that differ in their last character only.
std::vector<std::string> edge_names() {
  std::vector<std::string> names = {"", "a", "b", "ab", "ba", "aa"};
  for (int length : {7, 8, 9, 15, 16, 17, 23, 24, 25, 40}) {
    names.push_back(std::string(length, 'x'));
    names.push_back(std::string(length - 1, 'x') + "y");
  }
  return names;
}

// Enough names to make both tables grow many times over.
std::vector<std::string> many_names() {
  std::vector<std::string> names;
  for (int k = 0; k < 100000; k++)
    names.push_back("X" + std::to_string(k % 317) + "_" + std::to_string(k));
  return names;
}

template <class Map>
void check_against_reference(Map& map, const std::vector<std::string>& names, std::size_t longest) {
  std::map<std::string, int> reference;
  for (std::size_t k = 0; k < names.size(); k++) {
    // Every name twice: the first number must stay.
    for (int again = 0; again < 2; again++) {
      const int number = static_cast<int>(2 * k + again);
      if constexpr (std::is_same_v<Map, NameIndex>)
        map.add(names[k], number);
      else
        EXPECT_EQ(map.emplace(names[k], number), again == 0) << names[k];
      if (names[k].size() <= longest) reference.emplace(names[k], number);
    }
  }
  for (const std::string& name : names) {
    const auto found = reference.find(name);
    EXPECT_EQ(map.find(name), found == reference.end() ? -1 : found->second) << name;
    EXPECT_EQ(map.find(name + "z"), reference.count(name + "z") ? reference[name + "z"] : -1);
  }
  EXPECT_EQ(map.find("not there"), -1);
}

}  // namespace

TEST(NameMaps, FlatNameMapFindsWhatAnOrderedMapFinds) {
  for (const auto& names : {edge_names(), many_names()}) {
    FlatNameMap map;
    EXPECT_EQ(map.find("a"), -1);  // an empty map
    check_against_reference(map, names, std::string::npos);
  }
}

TEST(NameMaps, MpsNameIndexFindsWhatAnOrderedMapFinds) {
  for (const auto& names : {edge_names(), many_names()}) {
    NameIndex index;
    index.clear();
    check_against_reference(index, names, NAME_LEN);  // longer names are never stored
  }
}
