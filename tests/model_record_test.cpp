#include <gtest/gtest.h>

#include "tabmodel.h"

TEST(ModelRecord, Placeholder) {
  lp_model* lp = make_lp(0, 0);
  EXPECT_EQ(lp->mat_alloc, 1);
  delete_lp(lp);
}
