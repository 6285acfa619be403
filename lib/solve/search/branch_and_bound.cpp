// Depth-first branch and bound over the integer columns.
//
// A node is its column bounds [lowbo, upbo] and a starting basis; its
// relaxation is solved by solve_node_lp, which shifts the lower bounds out,
// rebuilds the factor, runs the simplex (and the recovery path where that
// fails) and leaves the checked point in Solution. The node is discarded
// when its objective is not strictly better than the incumbent
// (Best_solution[0]). Otherwise it branches on a fractional integer column v
// with value s: the floor child gets upper bound ceil(s) - 1, the ceiling
// child lower bound ceil(s), and both start from the basis this node ended
// with. An all-integral solution becomes the new incumbent, with its dual
// values.
//
// The search keeps its own stack instead of recursing on the machine stack,
// so its depth is bounded by memory only. A level keeps what its children
// need: the branching column, the saved basis and the results so far; the
// children's bounds are one pair of arrays changed in place, a child's bound
// put back when it returns.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

template <class T>
void copy_array(T* dst, const T* src, int count) {
  if (dst != src) std::memmove(dst, src, sizeof(T) * count);
}

bool better(Real value, Real than) { return Maximise ? value > than : value < than; }

// The column to branch on (a variable number), or 0 when the solution is
// integral in every integer column.
int choose_branch_column(const Real* upbo, const Real* lowbo) {
  if (Lp->random_branching == 0) {
    for (int v = Rows + 1; v <= Sum; v++) {
      if (!Must_be_int[v] || is_int(Solution[v])) continue;
      if (lowbo[v] == upbo[v]) {
        std::fprintf(stderr,
                     "Warning: integer var %d is already fixed at %d, but has non-integer value "
                     "%g\n",
                     v - Rows, static_cast<int>(lowbo[v]), static_cast<double>(Solution[v]));
        std::fprintf(stderr, "Perhaps the -e option should be used\n");
        continue;
      }
      return v;
    }
    return 0;
  }
  int fractional = 0;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v] && !is_int(Solution[v])) fractional++;
  if (fractional == 0) return 0;
  int k = std::rand() % fractional + 1;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v] && !is_int(Solution[v]) && --k == 0) return v;
  return 0;
}

void record_incumbent() {
  debug_print("--> valid solution found");
  if (!better(Solution[0], Best_solution[0])) return;
  if (Lp->debug || (Lp->verbose && !Lp->show_improved))
    std::fprintf(stderr, "*** new best solution: old: %g, new: %g ***\n",
                 static_cast<double>(Best_solution[0]), static_cast<double>(Solution[0]));
  copy_array(Best_solution, Solution, Sum + 1);
  calculate_duals();
  if (Lp->show_improved) print_solution(Lp);
  if (Lp->stop_at_value) {
    const bool past =
        Maximise ? Best_solution[0] > Lp->stop_value : Best_solution[0] < Lp->stop_value;
    if (past) Break_bb = TRUE;
  }
}

// A level of the search whose children are still to be solved.
struct SearchLevel {
  int v;            // the branching variable
  Real c;           // ceil of its value: the floor child gets c - 1, the ceiling child c
  int started = 0;  // children started or skipped (0, 1, 2)
  int results[2] = {0, 0};
  Real changed_bound;  // the bound the running child changed, to put back
  bool floor_running = false;
  std::vector<short> basis, lower;  // [0..Sum] the basis this node ended with
  std::vector<int> bas;             // [0..Rows]
};

// Solves one node up to the branching decision. Returns the node's result,
// or -1 with the branching variable in *branch_v (Level then stays raised).
int enter_node(Real* upbo, Real* lowbo, const short* sbasis, const short* slower, const int* sbas,
               int* branch_v) {
  *branch_v = 0;
  if (Break_bb || break_off_requested()) return STAT_BROKEN_OFF;
  Level++;
  Lp->nodes_solved++;
  if (Level > Lp->depth_reached) Lp->depth_reached = Level;
  debug_print("starting solve");

  const int result = solve_node_lp(upbo, lowbo, sbasis, slower, sbas);
  if (result == STAT_BROKEN_OFF) {
    Level--;
    return result;
  }
  if (result != STAT_OPTIMUM) {
    debug_print("this problem has no solution, it is %s",
                result == STAT_UNBOUNDED ? "unbounded" : "infeasible");
    if (result == STAT_INFEASIBLE && Lp->verbose) std::fprintf(stderr, "level%4d INF\n", Level);
    Level--;
    return result;
  }

  debug_print("a solution was found");
  debug_print_solution();

  if (!better(Solution[0], Best_solution[0])) {
    if (Lp->verbose)
      std::fprintf(stderr, "level%4d OPT NOB value %f bound %f\n", Level,
                   static_cast<double>(Solution[0]), static_cast<double>(Best_solution[0]));
    debug_print("but it was worse than the best sofar, discarded");
    Level--;
    return STAT_WORSE;
  }

  const int v = choose_branch_column(upbo, lowbo);
  if (Lp->verbose == 1)
    std::fprintf(stderr, v > 0 ? "level %3d OPT     value %f\n" : "level %3d OPT INT value %f\n",
                 Level, static_cast<double>(Solution[0]));
  if (v > 0) {
    *branch_v = v;
    return -1;
  }
  record_incumbent();
  Level--;
  return STAT_OPTIMUM;
}

// The level for branching on v, with the basis the node ended with.
void open_level(std::vector<SearchLevel>& stack, int v, const Real* upbo, const Real* lowbo) {
  allocate_or_die([&stack] { return &stack.emplace_back(); });
  SearchLevel& level = stack.back();
  level.v = v;
  level.basis = cleared_vector<short>(Sum + 1);
  level.lower = cleared_vector<short>(Sum + 1);
  level.bas = cleared_vector<int>(Rows + 1);
  copy_array(level.lower.data(), Lower, Sum + 1);
  copy_array(level.basis.data(), Basis, Sum + 1);
  copy_array(level.bas.data(), Bas, Rows + 1);

  if (Lp->has_names)
    debug_print("not enough ints. Selecting var %s, val: %10.3g", Lp->col_names[v - Rows].c_str(),
                static_cast<double>(Solution[v]));
  else
    debug_print("not enough ints. Selecting Var [%5d], val: %10.3g", v,
                static_cast<double>(Solution[v]));
  debug_print("current bounds:\n");
  debug_print_bounds(const_cast<Real*>(upbo), const_cast<Real*>(lowbo));
  level.c = std::ceil(static_cast<double>(Solution[v]));
}

// Starts the level's next child whose bound does not contradict the other
// one: changes that bound and returns true. A contradicting child counts
// as result 1; false when both children are done.
bool start_child(SearchLevel& level, Real* upbo, Real* lowbo) {
  static const char* const kWhich[2] = {"starting first subproblem with bounds:",
                                        "starting second subproblem with bounds:"};
  const int v = level.v;
  const Real c = level.c;
  while (level.started < 2) {
    const int k = level.started++;
    const bool floor_child = (k == 0) == (Floor_first != FALSE);
    if (floor_child) {
      if (lowbo[v] > c - 1) {
        debug_print("New upper bound value %g conflicts with old lower bound %g\n",
                    static_cast<double>(c - 1), static_cast<double>(lowbo[v]));
        level.results[k] = 1;
        continue;
      }
      level.changed_bound = upbo[v];
      upbo[v] = c - 1;
    } else {
      if (upbo[v] < c) {
        debug_print("New lower bound value %g conflicts with old upper bound %g\n",
                    static_cast<double>(c), static_cast<double>(upbo[v]));
        level.results[k] = 1;
        continue;
      }
      level.changed_bound = lowbo[v];
      lowbo[v] = c;
    }
    level.floor_running = floor_child;
    debug_print("%s", kWhich[k]);
    debug_print_bounds(upbo, lowbo);
    Lp->eta_ok = FALSE;
    return true;
  }
  return false;
}

// The running child returned `result`: its bound goes back.
void finish_child(SearchLevel& level, Real* upbo, Real* lowbo, int result) {
  if (level.floor_running)
    upbo[level.v] = level.changed_bound;
  else
    lowbo[level.v] = level.changed_bound;
  Lp->eta_ok = FALSE;
  level.results[level.started - 1] = result;
}

}  // namespace

int milpsolve(Real* upbo, Real* lowbo, short* sbasis, short* slower, int* sbas) {
  std::vector<Real> node_upbo = cleared_vector<Real>(Sum + 1);
  std::vector<Real> node_lowbo = cleared_vector<Real>(Sum + 1);
  copy_array(node_upbo.data(), upbo, Sum + 1);
  copy_array(node_lowbo.data(), lowbo, Sum + 1);
  Real* up = node_upbo.data();
  Real* low = node_lowbo.data();
  std::vector<SearchLevel> stack;

  const short* start_basis = sbasis;
  const short* start_lower = slower;
  const int* start_bas = sbas;
  bool enter = true;
  int result = 0;
  for (;;) {
    if (enter) {
      int v = 0;
      result = enter_node(up, low, start_basis, start_lower, start_bas, &v);
      if (v > 0) open_level(stack, v, up, low);
    }
    if (stack.empty()) return result;
    SearchLevel& level = stack.back();
    if (!enter || level.started > 0) finish_child(level, up, low, result);
    if (start_child(level, up, low)) {
      start_basis = level.basis.data();
      start_lower = level.lower.data();
      start_bas = level.bas.data();
      enter = true;
      continue;
    }
    result = level.results[0] != 0 && level.results[1] != 0 ? STAT_INFEASIBLE : STAT_OPTIMUM;
    Level--;
    stack.pop_back();
    enter = false;
  }
}
