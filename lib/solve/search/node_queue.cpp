// The open nodes of the best-bound search: a binary heap on the nodes' keys,
// so the node with the smallest bound is taken next. Among equal keys (with
// an integer objective, rounded bounds tie often) the node whose integer
// points are expected to be best comes first, then the deeper node (it is
// nearer an integer point), then the newer one, which keeps the order
// reproducible.
#include <algorithm>
#include <utility>

#include "best_bound.h"

bool NodeQueue::worse(const Entry& a, const Entry& b) {
  if (a.node->key != b.node->key) return a.node->key > b.node->key;
  if (a.node->estimate != b.node->estimate) return a.node->estimate > b.node->estimate;
  if (a.node->depth != b.node->depth) return a.node->depth < b.node->depth;
  return a.serial < b.serial;
}

void NodeQueue::push(std::unique_ptr<Node> node) {
  heap_.push_back(Entry{std::move(node), serial_++});
  std::push_heap(heap_.begin(), heap_.end(), worse);
}

std::unique_ptr<Node> NodeQueue::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), worse);
  std::unique_ptr<Node> node = std::move(heap_.back().node);
  heap_.pop_back();
  return node;
}

void NodeQueue::prune(Real limit) {
  const auto kept = std::remove_if(heap_.begin(), heap_.end(),
                                   [limit](const Entry& e) { return e.node->key >= limit; });
  if (kept == heap_.end()) return;
  heap_.erase(kept, heap_.end());
  std::make_heap(heap_.begin(), heap_.end(), worse);
}
