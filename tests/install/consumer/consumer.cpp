// A program that uses the installed library.
#include <cstdio>

#include <tabmodel.h>

int main() {
  lp_model* lp = make_lp(1, 0);
  Real column[2] = {1, 3};
  add_column(lp, column);
  add_column(lp, column);
  std::printf("columns %d, entry %g\n", lp->columns, static_cast<double>(mat_elm(lp, 1, 2)));
  delete_lp(lp);
  return 0;
}
