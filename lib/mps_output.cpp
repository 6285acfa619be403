// The pieces both MPS writers are made of.
#include "mps_output.h"

#include <algorithm>
#include <cstdint>

#include "alloc.h"
#include "model_internal.h"

namespace {
// Turns a model's names and matrix entries into what the MPS writers print. MpsNames lays the
// padded row names end to end when constructed, so row_field only cuts a view out of that text.
// entries_in_row_order yields positions in mat, which caller_value turns into numbers with the
// stored sign change and scaling undone. RepeatedNames answers from the names passed so far, so
// the order of calls matters.
constexpr std::size_t kFlushSize = 1 << 16;
}  // namespace

MpsOutput::MpsOutput(FILE* stream)
    : stream_(stream), buffer_(allocate_or_die([] { return std::vector<char>(kFlushSize); })) {}

MpsNames::MpsNames(const lp_model* lp) : lp_(lp) {
  row_start_.reserve(lp->rows + 2);
  for (int i = 0; i <= lp->rows; i++) {
    row_start_.push_back(row_text_.size());
    const std::string name = lp->has_names ? lp->row_names[i] : default_name(i, true);
    row_text_ += name;
    if (name.size() < static_cast<std::size_t>(kMpsNameField))
      row_text_.append(kMpsNameField - name.size(), ' ');
  }
  row_start_.push_back(row_text_.size());
  // Each piece is at least eight characters after padding, so the total matches only when no name
  // is longer: with rows = 2, three fitting names give 24.
  all_in_field_ = row_text_.size() == static_cast<std::size_t>(kMpsNameField) * (lp->rows + 1);
}

std::string MpsNames::default_name(int number, bool row) {
  return row ? default_row_name(number) : default_col_name(number);
}

RepeatedNames::RepeatedNames(const lp_model* lp) : lp_(lp) {
  if (!lp->has_names) return;
  rows_.reserve(lp->rows + 1);
  columns_.reserve(lp->columns);
}

void RepeatedNames::NameSet::reserve(std::size_t count) {
  // A power of two lets insert wrap with a mask; twice the count keeps a slot free, which ends its
  // probing. A count of 9 gives 32.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  allocate_or_die([&] {
    slots_.assign(size, std::string_view());
    used_.assign(size, 0);
    return 0;
  });
}

bool RepeatedNames::NameSet::insert(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = (h ^ (h >> 29)) & mask;; i = (i + 1) & mask) {
    // The flag, not the view, marks a slot as taken, so an empty name can be stored too.
    if (!used_[i]) {
      used_[i] = 1;
      slots_[i] = name;
      return true;
    }
    if (slots_[i] == name) return false;
  }
}

bool has_white_space(std::string_view name) {
  for (char c : name)
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  return false;
}

bool fits_mps_field(std::string_view name) {
  return name.size() <= static_cast<std::size_t>(kMpsNameField) && !has_white_space(name);
}

void entries_in_row_order(const lp_model* lp, int j, std::vector<int>& order) {
  order.clear();
  const int begin = lp->col_end[j - 1];
  const int end = lp->col_end[j];
  for (int k = begin; k < end; k++)
    if (lp->mat[k].row_nr >= 0 && lp->mat[k].row_nr <= lp->rows) order.push_back(k);
  auto row_of = [lp](int k) { return lp->mat[k].row_nr; };
  auto ascending = [&](int a, int b) { return row_of(a) < row_of(b); };
  auto strictly_ascending = [&] {
    return std::adjacent_find(order.begin(), order.end(),
                              [&](int a, int b) { return row_of(a) >= row_of(b); }) == order.end();
  };
  if (strictly_ascending()) return;
  std::reverse(order.begin(), order.end());  // the LP reader stores rows downwards
  if (strictly_ascending()) return;
  // Stability keeps the reversed order within a row: rows 3, 1, 3 at positions 5, 6, 7 become 7,
  // 6, 5, then 6, 7, 5, and position 5 is dropped.
  std::stable_sort(order.begin(), order.end(), ascending);
  // After the reversal the last stored entry of a row comes first.
  order.erase(
      std::unique(order.begin(), order.end(), [&](int a, int b) { return row_of(a) == row_of(b); }),
      order.end());
}

Real caller_value(const lp_model* lp, int j, int k) {
  const int i = lp->mat[k].row_nr;
  Real value = lp->mat[k].value;
  // Returning early keeps a negated row from turning zero into -0.
  if (value == 0) return 0;
  if (lp->row_negated[i]) value = -value;
  // Row factors occupy scale[0..rows], and column j's follows at rows + j.
  if (lp->scaling_active) value /= lp->scale[i] * lp->scale[lp->rows + j];
  return value;
}

void prefetch_column_rows(const lp_model* lp, const MpsNames& names, int j) {
  for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
    const int i = lp->mat[k].row_nr;
    if (i < 0 || i > lp->rows) continue;
    names.prefetch_row(i);
    __builtin_prefetch(&lp->row_negated[i]);
  }
}
