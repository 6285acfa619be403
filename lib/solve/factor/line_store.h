// Lines (rows or columns) of a sparse matrix in one pair of arrays, each
// line a segment with room to grow: a line that outgrows its segment moves
// to the end, and the arrays are compacted when the end is reached. Entries
// within a line are unordered; removal swaps in the last entry.
#ifndef TABMODEL_LINE_STORE_H
#define TABMODEL_LINE_STORE_H

#include <algorithm>
#include <vector>

struct LineStore {
  std::vector<int> start, len, cap;  // per line
  std::vector<int> index;            // entries of all lines
  std::vector<double> value;         // beside index, when with_values
  bool with_values = true;
  int used = 0;                      // end of the last segment

  void reset(int lines, long entries, bool values) {
    with_values = values;
    start.assign(lines, 0);
    len.assign(lines, 0);
    cap.assign(lines, 0);
    used = 0;
    const size_t room = static_cast<size_t>(std::max<long>(entries, 16));
    if (index.size() < room) index.resize(room);
    if (with_values && value.size() < room) value.resize(room);
  }

  // Gives line l a segment of `room` entries (it must be empty).
  void open(int l, int room) {
    ensure_end(room);
    start[l] = used;
    len[l] = 0;
    cap[l] = room;
    used += room;
  }

  int* idx(int l) { return index.data() + start[l]; }
  const int* idx(int l) const { return index.data() + start[l]; }
  double* val(int l) { return value.data() + start[l]; }
  const double* val(int l) const { return value.data() + start[l]; }

  // Room for `extra` more entries in line l, moving it when needed.
  void reserve(int l, int extra) {
    if (len[l] + extra <= cap[l]) return;
    const int room = len[l] + extra + std::max(4, len[l] / 2);
    ensure_end(room);
    const int from = start[l];
    std::copy(index.begin() + from, index.begin() + from + len[l], index.begin() + used);
    if (with_values)
      std::copy(value.begin() + from, value.begin() + from + len[l], value.begin() + used);
    start[l] = used;
    cap[l] = room;
    used += room;
  }

  void push(int l, int i, double v) {
    reserve(l, 1);
    const int k = start[l] + len[l]++;
    index[k] = i;
    if (with_values) value[k] = v;
  }
  void push(int l, int i) { push(l, i, 0.0); }
  // push, into room the line was opened with (the caller counted it).
  void push_fitting(int l, int i, double v) {
    const int k = start[l] + len[l]++;
    index[k] = i;
    if (with_values) value[k] = v;
  }

  // Removes the entry at offset k of line l.
  void remove_at(int l, int k) {
    const int last = start[l] + --len[l];
    index[start[l] + k] = index[last];
    if (with_values) value[start[l] + k] = value[last];
  }

  // Offset of entry i in line l, or -1.
  int find(int l, int i) const {
    const int* p = idx(l);
    for (int k = 0; k < len[l]; k++)
      if (p[k] == i) return k;
    return -1;
  }

  void remove(int l, int i) {
    const int k = find(l, i);
    if (k >= 0) remove_at(l, k);
  }

  long entries() const {
    long s = 0;
    for (int l : len) s += l;
    return s;
  }

 private:
  // Room for `room` entries at the end of the arrays: compacts the lines
  // (in order of their segments) or grows the arrays.
  void ensure_end(int room) {
    if (used + static_cast<size_t>(room) <= index.size()) return;
    const long live = entries();
    // Compaction must leave half the arrays free, or they grow.
    if (2 * (live + room) > static_cast<long>(index.size())) {
      const size_t grown = std::max(index.size() * 2, static_cast<size_t>(live * 2 + room + 16));
      index.resize(grown);
      if (with_values) value.resize(grown);
      if (used + static_cast<size_t>(room) <= index.size()) return;
    }
    const int lines = static_cast<int>(start.size());
    std::vector<int> order(lines);
    for (int l = 0; l < lines; l++) order[l] = l;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return start[a] < start[b]; });
    int to = 0;
    for (int l : order) {
      const int from = start[l];
      if (from != to) {  // to < from: a forward copy is safe
        std::copy(index.begin() + from, index.begin() + from + len[l], index.begin() + to);
        if (with_values)
          std::copy(value.begin() + from, value.begin() + from + len[l], value.begin() + to);
      }
      start[l] = to;
      cap[l] = len[l];
      to += len[l];
    }
    used = to;
  }
};

#endif  // TABMODEL_LINE_STORE_H
