// The root's reduced-cost fixing redone for a better incumbent: the root's
// prices narrow the search's root bounds by what each column can still move
// without its key passing the limit, never widen them, and change nothing
// when the limit leaves no room.
#include <gtest/gtest.h>

#include <vector>

#include "solve/search/best_bound.h"
#include "solver_fixtures.h"
#include "test_support.h"

TEST(RootPrices, NarrowTheRootBoundsByWhatEachColumnMayStillMove) {
  lp_model* lp = build_model(3, "1 1 1", {{"1 1 1", ROW_LE, 10}});
  set_globals(lp);
  const int v1 = Rows + 1, v2 = Rows + 2, v3 = Rows + 3;
  std::vector<Real> up(Sum + 1, 0), low(Sum + 1, 0);
  up[v1] = 4;  // at its lower bound 0, a rise of 2 per unit
  up[v2] = 5;  // at its upper bound 5, a rise of 3 per unit down
  up[v3] = 1;  // at 0, a rise of 10 per unit
  RootPrices prices;
  prices.known = true;
  prices.z = 10;
  prices.columns = {{v1, 0, 2, true}, {v2, 5, 3, false}, {v3, 0, 10, true}};
  // Room 4.5: x1 may move 2 units, x2 one, x3 none.
  EXPECT_EQ(fix_by_root_prices(prices, 14.5, up.data(), low.data()), 3);
  EXPECT_EQ(d(up[v1]), 2);
  EXPECT_EQ(d(low[v1]), 0);
  EXPECT_EQ(d(low[v2]), 4);
  EXPECT_EQ(d(up[v2]), 5);
  EXPECT_EQ(d(up[v3]), 0);
  // The same limit again, or a looser one, moves nothing back.
  EXPECT_EQ(fix_by_root_prices(prices, 14.5, up.data(), low.data()), 0);
  EXPECT_EQ(fix_by_root_prices(prices, 100, up.data(), low.data()), 0);
  EXPECT_EQ(d(up[v1]), 2);
  // A limit below the root's key (no room) or prices not taken: nothing.
  EXPECT_EQ(fix_by_root_prices(prices, 9, up.data(), low.data()), 0);
  prices.known = false;
  EXPECT_EQ(fix_by_root_prices(prices, 10, up.data(), low.data()), 0);
  EXPECT_EQ(d(up[v1]), 2);
  // A limit at the key itself leaves every priced column at its bound.
  prices.known = true;
  EXPECT_EQ(fix_by_root_prices(prices, 10, up.data(), low.data()), 2);
  EXPECT_EQ(d(up[v1]), 0);
  EXPECT_EQ(d(low[v2]), 5);
  delete_lp(lp);
}
