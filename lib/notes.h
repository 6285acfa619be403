// Notes on what a format cannot carry, printed by the writers and the MPS
// reader: one line each on standard error, beginning with "note: ", saying
// what is lost, how many items it touches and the first of them. Each
// writer or reading call tallies its kinds of loss as it goes and prints at
// most one note per kind when it is done.
#ifndef TABMODEL_NOTES_H
#define TABMODEL_NOTES_H

#include <string>
#include <string_view>

// The items of one kind of loss met in one call: how many, and the first.
class LossTally {
 public:
  void add(std::string_view item) {
    if (count_++ == 0) first_.assign(item);
  }
  // For an item whose label is only made when it is the first.
  template <class Label>
  void add_labelled(Label label) {
    if (count_++ == 0) first_ = label();
  }
  long count() const { return count_; }
  const std::string& first() const { return first_; }

 private:
  long count_ = 0;
  std::string first_;
};

// "note: <what>: <count> <noun>, the first <first item>", with `one` or
// `many` as the noun; nothing when the tally is empty.
void print_loss_note(std::string_view what, const LossTally& tally, const char* one,
                     const char* many);
// "note: <what>".
void print_note(std::string_view what);

#endif  // TABMODEL_NOTES_H
