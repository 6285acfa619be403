// The postsolve stack: the values of the columns that the presolve took out,
// from the values of the ones the search solved for. Steps are undone last
// first, so a column a step reads was given its value by a later step or by
// the search.
#include "presolve.h"

void PostsolveStack::fix(int column, Real value) {
  PostsolveStep step;
  step.kind = PostsolveStep::fixed;
  step.column = column;
  step.value = value;
  steps_.push_back(std::move(step));
}

void PostsolveStack::substitute(int column, Real own, Real rhs, std::vector<Entry> others) {
  PostsolveStep step;
  step.kind = PostsolveStep::substituted;
  step.column = column;
  step.low = step.up = rhs;
  step.own = own;
  step.others = std::move(others);
  steps_.push_back(std::move(step));
}

void PostsolveStack::take_slack(int column, Real own, Real low, Real up,
                                std::vector<Entry> others) {
  PostsolveStep step;
  step.kind = PostsolveStep::row_slack;
  step.column = column;
  step.low = low;
  step.up = up;
  step.own = own;
  step.others = std::move(others);
  steps_.push_back(std::move(step));
}

void PostsolveStack::undo(std::vector<Real>& x) const {
  for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) {
    if (s->kind == PostsolveStep::fixed) {
      x[s->column] = s->value;
      continue;
    }
    Real rest = 0;
    for (const Entry& e : s->others) rest += e.value * x[e.index];
    // The activity the row is brought to: its equality side, or for a row
    // the column only has to keep satisfied, the nearest side (none moved
    // when the rest already lies between them).
    Real target = rest;
    if (target < s->low) target = s->low;
    if (target > s->up) target = s->up;
    x[s->column] = (target - rest) / s->own;
  }
}
