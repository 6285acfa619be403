// The open nodes of the best-bound search: two binary heaps over the same
// nodes, one on their bounds, so the node with the smallest bound is taken
// next and the smallest open bound is always at hand, and one on their
// estimates, for the search's turns at the node whose integer points are
// expected to be best. Among equal keys (with an integer objective, rounded
// bounds tie often) the better estimate comes first, then the deeper node
// (it is nearer an integer point), then the newer one, which keeps the order
// reproducible.
//
// A node lives in a slot; each heap entry carries the values it is ordered
// by, the slot, and the serial of the node it was made for, so an entry
// whose node left through the other heap is stale: it keeps its place in
// the order and is dropped when it reaches the top. Both tops are kept
// live, and the heaps are rebuilt when stale entries pile up.
#include <algorithm>
#include <utility>

#include "best_bound.h"

bool NodeQueue::key_worse(const Entry& a, const Entry& b) {
  if (a.key != b.key) return a.key > b.key;
  if (a.estimate != b.estimate) return a.estimate > b.estimate;
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.serial < b.serial;
}

bool NodeQueue::estimate_worse(const Entry& a, const Entry& b) {
  if (a.estimate != b.estimate) return a.estimate > b.estimate;
  if (a.key != b.key) return a.key > b.key;
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.serial < b.serial;
}

void NodeQueue::push(std::unique_ptr<Node> node) {
  int slot;
  if (free_.empty()) {
    slot = static_cast<int>(slots_.size());
    slots_.push_back(nullptr);
    serials_.push_back(-1);
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  const Entry e{node->key, node->estimate, node->depth, slot, serial_++};
  slots_[slot] = std::move(node);
  serials_[slot] = e.serial;
  live_++;
  by_key_.push_back(e);
  std::push_heap(by_key_.begin(), by_key_.end(), key_worse);
  by_estimate_.push_back(e);
  std::push_heap(by_estimate_.begin(), by_estimate_.end(), estimate_worse);
}

std::unique_ptr<Node> NodeQueue::pop() { return take(by_key_, key_worse); }

std::unique_ptr<Node> NodeQueue::pop_best_estimate() { return take(by_estimate_, estimate_worse); }

// The node on top of heap (live, as settle leaves every top), taken out.
std::unique_ptr<Node> NodeQueue::take(std::vector<Entry>& heap,
                                      bool (*worse)(const Entry&, const Entry&)) {
  std::pop_heap(heap.begin(), heap.end(), worse);
  const int slot = heap.back().slot;
  heap.pop_back();
  std::unique_ptr<Node> node = std::move(slots_[slot]);
  serials_[slot] = -1;
  free_.push_back(slot);
  live_--;
  settle();
  return node;
}

void NodeQueue::settle() {
  if (by_key_.size() + by_estimate_.size() > 4 * static_cast<std::size_t>(live_) + 64) {
    rebuild();
    return;
  }
  auto drop_stale_tops = [this](std::vector<Entry>& heap,
                                bool (*worse)(const Entry&, const Entry&)) {
    while (!heap.empty() && stale(heap.front())) {
      std::pop_heap(heap.begin(), heap.end(), worse);
      heap.pop_back();
    }
  };
  drop_stale_tops(by_key_, key_worse);
  drop_stale_tops(by_estimate_, estimate_worse);
}

// Both heaps anew from the live nodes.
void NodeQueue::rebuild() {
  by_key_.clear();
  for (int slot = 0; slot < static_cast<int>(slots_.size()); slot++) {
    const Node* n = slots_[slot].get();
    if (n != nullptr) by_key_.push_back(Entry{n->key, n->estimate, n->depth, slot, serials_[slot]});
  }
  by_estimate_ = by_key_;
  std::make_heap(by_key_.begin(), by_key_.end(), key_worse);
  std::make_heap(by_estimate_.begin(), by_estimate_.end(), estimate_worse);
}

void NodeQueue::prune(Real limit) {
  bool dropped = false;
  for (int slot = 0; slot < static_cast<int>(slots_.size()); slot++) {
    if (!slots_[slot] || slots_[slot]->key < limit) continue;
    slots_[slot].reset();
    serials_[slot] = -1;
    free_.push_back(slot);
    live_--;
    dropped = true;
  }
  if (dropped) rebuild();
}
