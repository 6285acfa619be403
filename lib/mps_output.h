// What the fixed-column and the free-format MPS writers share: the output
// buffer with its name fields and number texts, the row and column names,
// and a column's entries in row order. Not part of the installed interface.
#ifndef TABMODEL_MPS_OUTPUT_H
#define TABMODEL_MPS_OUTPUT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"
#include "tabmodel.h"

constexpr int kMpsNameField = 8;  // "%-8s": pads, never cuts

// Collects the output and hands it to the stream in large pieces.
class MpsOutput {
 public:
  explicit MpsOutput(FILE* stream);
  ~MpsOutput() { flush(); }

  MpsOutput& put(std::string_view s) {
    if (s.size() > buffer_.size() - used_) {
      flush();
      if (s.size() > buffer_.size()) {
        std::fwrite(s.data(), 1, s.size(), stream_);
        return *this;
      }
    }
    char* out = buffer_.data() + used_;
    if (s.size() <= kShortPiece)
      for (char c : s) *out++ = c;  // the pieces are short: a loop beats a call
    else
      __builtin_memcpy(out, s.data(), s.size());
    used_ += s.size();
    return *this;
  }
  // A name left-justified in a field of eight characters.
  MpsOutput& field(std::string_view name) {
    put(name);
    if (name.size() < static_cast<std::size_t>(kMpsNameField))
      put(std::string_view(kBlanks, kMpsNameField - name.size()));
    return *this;
  }
  // The value as a double, with the fewest digits (six or more) that read
  // back to it; a zero prints without a sign, also when it is stored as -0.
  MpsOutput& number(Real value) {
    char text[kNumberTextSize];
    return put(std::string_view(text, exact_number_text(static_cast<double>(value), false, text) - text));
  }
  // The same within `width` characters where possible (fitted_number_text);
  // *rounded tells whether the text fails to read back to the value.
  MpsOutput& number(Real value, int width, bool* rounded) {
    char text[kNumberTextSize];
    char* end = fitted_number_text(static_cast<double>(value), width, text, rounded);
    return put(std::string_view(text, end - text));
  }
  MpsOutput& end_line() { return put("\n"); }

 private:
  static constexpr std::size_t kShortPiece = 16;
  static constexpr const char* kBlanks = "        ";

  void flush() {
    if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, stream_);
    used_ = 0;
  }
  FILE* stream_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// A row's or column's name; unnamed models print the default names, which
// is what the "r_%-6d" and "var_%-4d" fields give.
// The row names are looked up once per entry, in no order: they are kept
// together, each already padded to its field, so that a lookup stays cheap.
class MpsNames {
 public:
  explicit MpsNames(const lp_model* lp);
  std::string_view row(int i) {
    if (lp_->has_names) return lp_->row_names[i];
    return scratch_ = default_name(i, true);
  }
  // The row's name padded to its field.
  std::string_view row_field(int i) const {
    if (all_in_field_)
      return std::string_view(row_text_.data() + kMpsNameField * i, kMpsNameField);
    return std::string_view(row_text_).substr(row_start_[i], row_start_[i + 1] - row_start_[i]);
  }
  // Starts fetching the row's field.
  void prefetch_row(int i) const {
    if (all_in_field_) __builtin_prefetch(row_text_.data() + kMpsNameField * i);
  }
  std::string_view column(int j) {
    if (lp_->has_names) return lp_->col_names[j];
    return scratch_ = default_name(j, false);
  }

 private:
  static std::string default_name(int number, bool row);
  const lp_model* lp_;
  std::string row_text_;
  std::vector<std::size_t> row_start_;
  bool all_in_field_ = false;  // every name fits its field: row i's field starts at 8 * i
  std::string scratch_;
};

// Finds the row and column names met before: no MPS reader tells two rows
// or two columns of one name apart. Holds views of the record's names.
class RepeatedNames {
 public:
  explicit RepeatedNames(const lp_model* lp);
  // Whether row i (0..rows) or column j (1..columns) has the name of an
  // earlier one; always false for an unnamed model, whose default names
  // all differ.
  bool row(int i) { return lp_->has_names && !rows_.insert(lp_->row_names[i]); }
  bool column(int j) { return lp_->has_names && !columns_.insert(lp_->col_names[j]); }

 private:
  // An open-addressing set of names, sized once: far cheaper than a node
  // per name.
  class NameSet {
   public:
    void reserve(std::size_t count);
    bool insert(std::string_view name);  // false when it was there

   private:
    std::vector<std::string_view> slots_;  // empty view: a free slot
    std::vector<char> used_;
  };
  const lp_model* lp_;
  NameSet rows_;
  NameSet columns_;
};

// A name fits its fixed field when it is at most eight characters long and
// holds no white space (the reader takes the first word of a field).
bool fits_mps_field(std::string_view name);

// Whether a name holds white space: no MPS reader reads it as one field.
bool has_white_space(std::string_view name);

// The positions of column j's entries in increasing row order; of two
// entries of one row the later stored one counts, as in a dense copy.
void entries_in_row_order(const lp_model* lp, int j, std::vector<int>& order);

// The value of the entry at mat[k] of column j as get_column gives it: in
// the caller's sign and units (a maximised objective not negated).
Real caller_value(const lp_model* lp, int j, int k);

// Starts fetching the row names and signs of column j's entries, which lie
// far apart: done for the next column while one is written.
void prefetch_column_rows(const lp_model* lp, const MpsNames& names, int j);

#endif  // TABMODEL_MPS_OUTPUT_H
