// The reader of the common LP dialect: the format that most other LP and
// MILP tools read and write ("Minimize", "Subject To", "Bounds", "General",
// "Binary", "End"), as opposed to the toolkit's own LP text.
//
// The dialect, as this reader understands it:
// - Sections open with a keyword that stands first on its line (and is not
//   a row label, so not followed by ":"), in any case: the sense
//   (minimize, minimise, minimum, min, maximize, maximise, maximum, max)
//   first, then optionally "subject to" (also "such that", "st", "s.t."),
//   then any of "bounds" (bound), "general" (generals, gen, integer,
//   integers) and "binary" (binaries, bin), and "end". Nothing after End
//   is read; an input without End is an input error (it was cut short).
// - The objective: an optional "name:" and a sum of terms ("3 x", "- x",
//   "+ 2.5e-3 y") and constants. The record holds no objective constant:
//   a nonzero one is dropped with a note.
// - A constraint: an optional "name:", then "expr rel c" (constants in
//   expr move to the right), "c rel expr", or a range "c1 <= expr <= c2"
//   (or "c1 >= expr >= c2"); rel is <, <=, =<, >, >=, => or =. The constant
//   on the right decides the row's kind and right-hand side; a range keeps
//   the other end as the row's range. "inf", "+inf", "-inf", "infinity"
//   stand for no limit at one end; a row without any finite limit is an
//   input error. Each row is a row of the record, also with one variable.
//   The dialect has no end mark for a constraint: "expr rel c" ends after
//   c, but the expression of "c rel expr" goes on while signed terms
//   follow, so an unlabelled constraint after it that begins with a sign
//   is read as part of it (the writer labels every row).
// - Bounds: "x rel c", "c rel x", "c1 <= x <= c2" (either way round),
//   "x = c" and "x free"; later lines override earlier ones. Values of 1e24
//   (the record's infinite) or more count as infinite. A bound on a
//   variable not met before adds it. The final bounds must not cross.
// - General and Binary: the names of integer columns (Binary also sets the
//   bounds 0 and 1); a name not met before is an input error.
// - Names: letters, digits and ! " # $ % & ( ) / , . ; ? @ _ ` ' { } | ~,
//   not starting with a digit or "."; the record holds at most NAME_LEN
//   characters, and a longer name is an input error, never cut.
// - What the record cannot hold is refused with the line: quadratic terms
//   ("["), indicator constraints ("->"), and the semi-continuous, SOS, lazy
//   constraint and user cut sections.
// - A column with no lower bound becomes what the MPS readers make of it:
//   a free x stays with bounds 0 and infinite and a column x_ with negated
//   coefficients is appended; with a finite upper bound u, x is removed and
//   a column x- with negated coefficients and bounds -u and infinite is
//   appended. One note tells how many columns were split.
// - A leading comment "\ Problem name: NAME" (or "\* Problem: NAME *\")
//   names the model.
//
// The whole input is read into memory, collected, and then built through
// the library's editing operations: time in proportion to the input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "common_lp_scanner.h"
#include "flat_name_map.h"
#include "model_internal.h"
#include "notes.h"
#include "tabmodel.h"

namespace {

constexpr Real kInfinity = 1e24;  // the record's default infinite

using Tok = CommonLpToken;

[[noreturn]] void input_error(int line, const std::string& message) {
  std::fprintf(stderr, "%s on line %d\n", message.c_str(), line);
  terminate_process(1);
}

std::string lower_case(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

enum class Section { none, objective, constraints, bounds, general, binary, end, refused };

struct Keyword {
  const char* word;
  const char* second;  // a second word that must follow, or nullptr
  Section section;
  bool maximise;
  const char* refusal = nullptr;  // why a refused section is refused
};

constexpr const char* kNoSemi = "Semi-continuous columns are not supported by the model record";
constexpr const char* kNoSos = "Special ordered sets (SOS) are not supported by the model record";

// clang-format off
constexpr Keyword kKeywords[] = {
  {"minimize", nullptr, Section::objective, false}, {"minimise", nullptr, Section::objective, false},
  {"minimum", nullptr, Section::objective, false},  {"min", nullptr, Section::objective, false},
  {"maximize", nullptr, Section::objective, true},  {"maximise", nullptr, Section::objective, true},
  {"maximum", nullptr, Section::objective, true},   {"max", nullptr, Section::objective, true},
  {"subject", "to", Section::constraints, false},   {"such", "that", Section::constraints, false},
  {"st", nullptr, Section::constraints, false},     {"s.t.", nullptr, Section::constraints, false},
  {"bounds", nullptr, Section::bounds, false},      {"bound", nullptr, Section::bounds, false},
  {"general", nullptr, Section::general, false},    {"generals", nullptr, Section::general, false},
  {"gen", nullptr, Section::general, false},        {"integer", nullptr, Section::general, false},
  {"integers", nullptr, Section::general, false},
  {"binary", nullptr, Section::binary, false},      {"binaries", nullptr, Section::binary, false},
  {"bin", nullptr, Section::binary, false},
  {"end", nullptr, Section::end, false},
  {"semi", nullptr, Section::refused, false, kNoSemi},
  {"semis", nullptr, Section::refused, false, kNoSemi},
  {"sos", nullptr, Section::refused, false, kNoSos},
  {"sos1", nullptr, Section::refused, false, kNoSos},
  {"sos2", nullptr, Section::refused, false, kNoSos},
  {"lazy", "constraints", Section::refused, false,
   "Lazy constraints are not supported by the model record"},
  {"user", "cuts", Section::refused, false, "User cuts are not supported by the model record"},
};
// clang-format on

bool is_infinity_word(const CommonLpLexeme& t) {
  if (t.kind != Tok::name || (t.text.size() != 3 && t.text.size() != 8)) return false;
  const std::string w = lower_case(t.text);
  return w == "inf" || w == "infinity";
}

bool is_relation(Tok k) { return k == Tok::less || k == Tok::greater || k == Tok::equal; }

Tok mirrored(Tok k) {
  return k == Tok::less ? Tok::greater : k == Tok::greater ? Tok::less : k;
}

// One side of a relation: its terms (appended to the reader's term buffer
// from `first`) and the sum of its constants.
struct Side {
  std::size_t first = 0;
  std::size_t count = 0;
  Real constant = 0;
  bool has_constant = false;
  bool infinite = false;  // the constant is an infinity word
};

struct Term {
  int column;
  Real value;
};

struct RowData {
  std::string name;
  short kind = ROW_LE;
  Real rh = 0;
  Real range = kInfinity;  // kInfinity: no range
  bool ranged = false;
};

struct ColumnData {
  std::string name;
  Real lower = 0;
  Real upper = kInfinity;
  bool is_int = false;
  int bound_line = 0;
  int minus_inf_line = 0;  // the line that took the lower bound away
};

struct Entry {
  int column;
  int row;
  Real value;
};

// Names found by their text without making a string of it first.
using NameMap = FlatNameMap;

// Owns the model until it is handed out, so that a harness that unwinds
// from the exit hook loses nothing.
struct ModelGuard {
  lp_model* lp = nullptr;
  ~ModelGuard() { delete_lp(lp); }
};

class CommonLpReader {
 public:
  explicit CommonLpReader(std::string_view text) : scan_(text, input_error) {}
  lp_model* read();

 private:
  // Sections and keywords.
  const Keyword* keyword_at(int ahead);
  Section open_section(int* line);
  void objective();
  void constraints();
  void bounds();
  void integers(bool binary);

  // Expressions, constants and names.
  int column_of(const CommonLpLexeme& t);
  void check_name(const CommonLpLexeme& t) const;
  bool ends_item(int ahead);
  Side expression(bool single_constant);
  Real signed_constant(bool* infinite);
  void constraint();
  void add_row(const std::string& name, int line, const Side& terms, Tok rel, Real value,
               bool infinite);
  void add_range(const std::string& name, int line, const Side& terms, Tok rel, Real left,
                 bool left_inf, Real right, bool right_inf);
  void store_row(const std::string& name, int line, const Side& terms, short kind, Real rh,
                 bool ranged, Real range);
  void bound_line();
  void set_bound(int column, Tok rel, Real value, int line);

  // Building the record.
  void name_model();
  void build();
  void build_columns(lp_model* lp);
  void add_column(lp_model* lp, int column, bool negated, const std::vector<int>& first);

  [[noreturn]] void fail(int line, const std::string& message) const {
    input_error(line, message);
  }

  CommonLpScanner scan_;
  ModelGuard model_;
  bool maximise_ = false;
  std::string objective_name_;
  Real objective_constant_ = 0;
  int objective_constant_line_ = 0;
  std::vector<RowData> rows_{RowData{}};  // [0] is the objective
  NameMap row_index_;
  std::vector<ColumnData> columns_{ColumnData{}};  // [0] unused
  NameMap column_index_;
  std::vector<Term> terms_;  // the terms of the row being read
  std::vector<Entry> entries_;
};

// The keyword that the token `ahead` places ahead begins, if any: a name
// first on its line, not a row label, with its second word after it.
const Keyword* CommonLpReader::keyword_at(int ahead) {
  const CommonLpLexeme& t = scan_.peek(ahead);
  if (t.kind != Tok::name || !t.line_start || t.text.size() > 16) return nullptr;
  if (scan_.peek(ahead + 1).kind == Tok::colon) return nullptr;
  const std::string word = lower_case(t.text);
  for (const Keyword& k : kKeywords) {
    if (word != k.word) continue;
    if (k.second == nullptr) return &k;
    const CommonLpLexeme& s = scan_.peek(ahead + 1);
    if (s.kind == Tok::name && lower_case(s.text) == k.second) return &k;
  }
  return nullptr;
}

// Consumes the keyword at the scanner (there must be one) and says which
// section it opens.
Section CommonLpReader::open_section(int* line) {
  const Keyword* k = keyword_at(0);
  const CommonLpLexeme t = scan_.next();
  *line = t.line;
  if (k->second != nullptr) scan_.next();
  if (k->section == Section::refused) fail(t.line, k->refusal);
  if (k->section == Section::objective) maximise_ = k->maximise;
  return k->section;
}

void CommonLpReader::check_name(const CommonLpLexeme& t) const {
  if (t.text.size() > static_cast<std::size_t>(NAME_LEN))
    fail(t.line, "Name longer than " + std::to_string(NAME_LEN) +
                     " characters: " + std::string(t.text.substr(0, NAME_LEN)) + "...");
}

int CommonLpReader::column_of(const CommonLpLexeme& t) {
  check_name(t);
  const int found = column_index_.find(t.text);
  if (found >= 0) return found;
  const int j = static_cast<int>(columns_.size());
  allocate_or_die([&] {
    columns_.push_back(ColumnData{std::string(t.text)});
    return 0;
  });
  column_index_.emplace(t.text, j);
  return j;
}

// Whether the token `ahead` places ahead begins a new item rather than
// continuing an expression: a row label, a keyword, or the end.
bool CommonLpReader::ends_item(int ahead) {
  const CommonLpLexeme& t = scan_.peek(ahead);
  if (t.kind == Tok::end) return true;
  if (t.kind != Tok::name) return false;
  return scan_.peek(ahead + 1).kind == Tok::colon || keyword_at(ahead) != nullptr;
}

// A sum of terms and constants; with `single_constant`, one signed
// constant only (the right-hand side of "expr rel c"). The sum ends before
// a token that neither a sign nor the first term explains.
Side CommonLpReader::expression(bool single_constant) {
  Side side;
  side.first = terms_.size();
  bool first = true;
  for (;;) {
    const CommonLpLexeme& head = scan_.peek();
    if (head.kind == Tok::bracket)
      fail(head.line, "Quadratic terms are not supported: the model record holds linear models only");
    if (head.kind == Tok::indicator)
      fail(head.line, "Indicator constraints are not supported by the model record");
    bool negative = false, signed_term = false;
    while (scan_.peek().kind == Tok::plus || scan_.peek().kind == Tok::minus) {
      negative ^= scan_.next().kind == Tok::minus;
      signed_term = true;
    }
    if (!first && !signed_term) break;
    const CommonLpLexeme t = scan_.peek();
    if (!signed_term && (t.kind != Tok::number && t.kind != Tok::name)) break;
    if (!signed_term && ends_item(0)) break;
    Real coefficient = 1;
    bool have_number = false;
    if (t.kind == Tok::number) {
      coefficient = scan_.next().value;
      have_number = true;
    } else if (is_infinity_word(t) && !(scan_.peek(1).kind == Tok::colon)) {
      const CommonLpLexeme w = scan_.next();
      if (!single_constant && !first)
        fail(w.line, "An infinite constant may only stand alone on one side of a relation");
      side.infinite = true;
      side.has_constant = true;
      side.constant = negative ? -kInfinity : kInfinity;
      first = false;
      if (single_constant) return side;
      continue;
    }
    const CommonLpLexeme n = scan_.peek();
    const bool name_follows = n.kind == Tok::name && !ends_item(0) && !single_constant;
    if (n.kind == Tok::bracket)
      fail(n.line, "Quadratic terms are not supported: the model record holds linear models only");
    if (!have_number && !name_follows) {
      fail(n.line, n.kind == Tok::end ? std::string("The input ends inside an expression")
                                      : "A term or a number was expected, not '" +
                                            std::string(n.text) + "'");
    }
    if (side.infinite) fail(n.line, "An infinite constant may only stand alone on one side of a relation");
    if (name_follows) {
      if (is_infinity_word(n)) fail(n.line, "An infinite coefficient is not a term");
      const int j = column_of(scan_.next());
      if (!std::isfinite(static_cast<double>(coefficient)))
        fail(n.line, "Coefficient out of range");
      allocate_or_die([&] {
        terms_.push_back(Term{j, negative ? -coefficient : coefficient});
        return 0;
      });
      side.count++;
    } else {
      if (!std::isfinite(static_cast<double>(coefficient))) fail(t.line, "Number out of range");
      side.constant += negative ? -coefficient : coefficient;
      side.has_constant = true;
    }
    first = false;
    if (single_constant) {
      if (side.count > 0) fail(t.line, "The right-hand side must be a constant");
      return side;
    }
  }
  return side;
}

void CommonLpReader::objective() {
  if (scan_.peek().kind == Tok::name && scan_.peek(1).kind == Tok::colon) {
    const CommonLpLexeme label = scan_.next();
    check_name(label);
    objective_name_ = label.text;
    scan_.next();
  }
  const int line = scan_.peek().line;
  terms_.clear();
  const Side side = expression(false);
  if (side.infinite) fail(line, "The objective holds an infinite constant");
  for (std::size_t k = 0; k < side.count; k++)
    entries_.push_back(Entry{terms_[side.first + k].column, 0, terms_[side.first + k].value});
  if (side.constant != 0) {
    objective_constant_ = side.constant;
    objective_constant_line_ = line;
  }
  if (keyword_at(0) == nullptr && scan_.peek().kind != Tok::end)
    fail(scan_.peek().line, "Unexpected '" + std::string(scan_.peek().text) + "' in the objective");
}

void CommonLpReader::store_row(const std::string& name, int line, const Side& terms, short kind,
                               Real rh, bool ranged, Real range) {
  const int row = static_cast<int>(rows_.size());
  std::string row_name = name.empty() ? default_row_name(row) : name;
  if (!name.empty() && (row_index_.count(name) != 0 || name == objective_name_))
    fail(line, "The row name " + name + " is used twice");
  allocate_or_die([&] {
    if (!name.empty()) row_index_.emplace(name, row);
    rows_.push_back(RowData{std::move(row_name), kind, rh, range, ranged});
    for (std::size_t k = 0; k < terms.count; k++)
      entries_.push_back(Entry{terms_[terms.first + k].column, row, terms_[terms.first + k].value});
    return 0;
  });
}

// "terms rel value": one limit.
void CommonLpReader::add_row(const std::string& name, int line, const Side& terms, Tok rel,
                             Real value, bool infinite) {
  if (infinite) {
    const bool no_limit = (rel == Tok::less && value > 0) || (rel == Tok::greater && value < 0);
    fail(line, no_limit ? "The row has no finite limit" : "The row's limit is infinite");
  }
  const short kind = rel == Tok::less ? ROW_LE : rel == Tok::greater ? ROW_GE : ROW_EQ;
  store_row(name, line, terms, kind, value, false, kInfinity);
}

// "left rel terms rel right", both relations the same way round: the end
// on the right is the right-hand side, the other end gives the range.
void CommonLpReader::add_range(const std::string& name, int line, const Side& terms, Tok rel,
                               Real left, bool left_inf, Real right, bool right_inf) {
  if (rel == Tok::equal) fail(line, "A range needs two relations < or two relations >");
  const Real lo = rel == Tok::less ? left : right, hi = rel == Tok::less ? right : left;
  const bool lo_inf = rel == Tok::less ? left_inf : right_inf;
  const bool hi_inf = rel == Tok::less ? right_inf : left_inf;
  if ((lo_inf && lo > 0) || (hi_inf && hi < 0)) fail(line, "The row's limit is infinite");
  if (lo_inf && hi_inf) fail(line, "The row has no finite limit");
  if (lo_inf) return store_row(name, line, terms, ROW_LE, hi, false, kInfinity);
  if (hi_inf) return store_row(name, line, terms, ROW_GE, lo, false, kInfinity);
  if (rel == Tok::less) return store_row(name, line, terms, ROW_LE, hi, true, hi - lo);
  store_row(name, line, terms, ROW_GE, lo, true, hi - lo);
}

void CommonLpReader::constraint() {
  std::string name;
  const int line = scan_.peek().line;
  if (scan_.peek().kind == Tok::name && scan_.peek(1).kind == Tok::colon) {
    const CommonLpLexeme label = scan_.next();
    check_name(label);
    name = label.text;
    scan_.next();
  }
  terms_.clear();
  const Side left = expression(false);
  const CommonLpLexeme rel = scan_.next();
  if (!is_relation(rel.kind)) {
    if (rel.kind == Tok::indicator)
      fail(rel.line, "Indicator constraints are not supported by the model record");
    fail(rel.line, rel.kind == Tok::end ? std::string("The input ends inside a constraint")
                                        : "A relation was expected, not '" +
                                              std::string(rel.text) + "'");
  }
  if (left.count == 0 && !left.has_constant) fail(rel.line, "The relation has nothing on its left");
  if (left.count > 0) {
    if (left.infinite) fail(line, "An infinite constant stands beside terms");
    const Side right = expression(true);
    if (!right.has_constant) fail(scan_.peek().line, "A right-hand side was expected");
    add_row(name, line, left, rel.kind, right.constant - left.constant, right.infinite);
  } else {
    const Side middle = expression(false);
    if (middle.infinite && middle.count > 0) fail(line, "An infinite constant stands beside terms");
    if (is_relation(scan_.peek().kind)) {
      const CommonLpLexeme rel2 = scan_.next();
      if (rel2.kind != rel.kind) fail(rel2.line, "A range needs two relations the same way round");
      if (middle.infinite) fail(line, "An infinite constant stands beside terms");
      const Side right = expression(true);
      if (!right.has_constant) fail(scan_.peek().line, "A right-hand side was expected");
      add_range(name, line, middle, rel.kind, left.constant - middle.constant, left.infinite,
                right.constant - middle.constant, right.infinite);
    } else {
      if (middle.infinite) fail(line, "An infinite constant stands beside terms");
      add_row(name, line, middle, mirrored(rel.kind), left.constant - middle.constant,
              left.infinite);
    }
  }
  if (scan_.peek().kind == Tok::indicator)
    fail(scan_.peek().line, "Indicator constraints are not supported by the model record");
}

void CommonLpReader::constraints() {
  while (scan_.peek().kind != Tok::end && keyword_at(0) == nullptr) constraint();
}

// A bound value: a signed number or infinity word, magnitudes of the
// record's infinite and beyond taken as infinite.
Real CommonLpReader::signed_constant(bool* infinite) {
  bool negative = false;
  while (scan_.peek().kind == Tok::plus || scan_.peek().kind == Tok::minus)
    negative ^= scan_.next().kind == Tok::minus;
  const CommonLpLexeme t = scan_.next();
  Real value;
  if (t.kind == Tok::number)
    value = t.value;
  else if (is_infinity_word(t))
    value = kInfinity;
  else
    fail(t.line, t.kind == Tok::end ? std::string("The input ends inside a bound")
                                    : "A number was expected, not '" + std::string(t.text) + "'");
  if (value >= kInfinity) value = kInfinity;
  *infinite = value == kInfinity;
  return negative ? -value : value;
}

void CommonLpReader::set_bound(int column, Tok rel, Real value, int line) {
  ColumnData& c = columns_[column];
  if (rel != Tok::less) c.lower = value;
  if (rel != Tok::greater) c.upper = value;
  c.bound_line = line;
  if (rel != Tok::less && value == -kInfinity) c.minus_inf_line = line;
}

void CommonLpReader::bound_line() {
  const CommonLpLexeme t = scan_.peek();
  const int line = t.line;
  bool infinite = false;
  if (t.kind == Tok::name && !is_infinity_word(t)) {
    const int j = column_of(scan_.next());
    const CommonLpLexeme n = scan_.peek();
    if (n.kind == Tok::name && lower_case(n.text) == "free" && n.line == line) {
      scan_.next();
      set_bound(j, Tok::greater, -kInfinity, line);
      set_bound(j, Tok::less, kInfinity, line);
      return;
    }
    const CommonLpLexeme rel = scan_.next();
    if (!is_relation(rel.kind)) fail(rel.line, "A bound needs a relation or the word free");
    set_bound(j, rel.kind, signed_constant(&infinite), line);
    return;
  }
  const Real left = signed_constant(&infinite);
  const CommonLpLexeme rel = scan_.next();
  if (!is_relation(rel.kind)) fail(rel.line, "A bound needs a relation");
  const CommonLpLexeme n = scan_.next();
  if (n.kind != Tok::name || is_infinity_word(n)) fail(n.line, "A bound needs a variable");
  const int j = column_of(n);
  set_bound(j, mirrored(rel.kind), left, line);
  if (!is_relation(scan_.peek().kind)) return;
  const CommonLpLexeme rel2 = scan_.next();
  if (rel2.kind != rel.kind || rel.kind == Tok::equal)
    fail(rel2.line, "A double bound needs two relations < or two relations >");
  set_bound(j, rel2.kind, signed_constant(&infinite), line);
}

void CommonLpReader::bounds() {
  while (scan_.peek().kind != Tok::end && keyword_at(0) == nullptr) bound_line();
}

void CommonLpReader::integers(bool binary) {
  while (scan_.peek().kind != Tok::end && keyword_at(0) == nullptr) {
    const CommonLpLexeme t = scan_.next();
    if (t.kind != Tok::name) fail(t.line, "A column name was expected, not '" + std::string(t.text) + "'");
    check_name(t);
    const int found = column_index_.find(t.text);
    if (found < 0)
      fail(t.line, std::string(binary ? "Binary" : "General") + " column " + std::string(t.text) +
                       " is not in the model");
    ColumnData& c = columns_[found];
    c.is_int = true;
    if (binary) {
      c.lower = 0;
      c.upper = 1;
      c.bound_line = t.line;
    }
  }
}

// "\ Problem name: NAME" or "\* Problem: NAME *\" before the objective.
void CommonLpReader::name_model() {
  const std::string& comments = scan_.leading_comments();
  for (std::size_t start = 0; start < comments.size();) {
    const std::size_t end = comments.find('\n', start);
    std::string line = comments.substr(start, end - start);
    start = end + 1;
    std::size_t p = line.find_first_not_of("\\* \t");
    if (p == std::string::npos) continue;
    const std::string rest = lower_case(std::string_view(line).substr(p));
    for (const char* head : {"problem name:", "problem:"}) {
      if (rest.rfind(head, 0) != 0) continue;
      p += std::strlen(head);
      p = line.find_first_not_of(" \t", p);
      if (p == std::string::npos) return;
      std::size_t q = p;
      while (q < line.size() && is_common_lp_name_char(line[q]) && line[q] != '*') q++;
      if (q > p && q - p <= static_cast<std::size_t>(NAME_LEN)) model_.lp->model_name = line.substr(p, q - p);
      return;
    }
  }
}

lp_model* CommonLpReader::read() {
  model_.lp = make_lp(0, 0);
  if (keyword_at(0) == nullptr || keyword_at(0)->section != Section::objective) {
    const CommonLpLexeme& t = scan_.peek();
    fail(t.kind == Tok::end ? scan_.line() : t.line,
         "The model must begin with Minimize or Maximize");
  }
  name_model();
  Section last = Section::none;
  for (;;) {
    if (scan_.peek().kind == Tok::end) fail(scan_.line(), "The input ends without End");
    int line = 0;
    const Section s = open_section(&line);
    if (s == Section::end) break;
    if (s == Section::objective && last != Section::none)
      fail(line, "A second objective is not supported");
    if (s == Section::constraints && last != Section::objective)
      fail(line, "Subject To must follow the objective");
    switch (s) {
      case Section::objective:
        objective();
        break;
      case Section::constraints:
        constraints();
        break;
      case Section::bounds:
        bounds();
        break;
      case Section::general:
        integers(false);
        break;
      case Section::binary:
        integers(true);
        break;
      default:
        break;
    }
    last = s;
  }
  build();
  lp_model* lp = model_.lp;
  model_.lp = nullptr;
  return lp;
}

// --- Building the record ----------------------------------------------------

// Appends column `column`'s entries (negated for the negative part of a
// split column): first[j]..first[j + 1] - 1 of the sorted entries.
void CommonLpReader::add_column(lp_model* lp, int column, bool negated,
                                const std::vector<int>& first) {
  static std::vector<int> rows;
  static std::vector<Real> values;
  rows.clear();
  values.clear();
  for (int k = first[column]; k < first[column + 1]; k++) {
    const Entry& e = entries_[k];
    if (!rows.empty() && rows.back() == e.row) {
      values.back() += e.value;  // "x + x" in one row
      continue;
    }
    allocate_or_die([&] {
      rows.push_back(e.row);
      values.push_back(e.value);
      return 0;
    });
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < rows.size(); k++)
    if (values[k] != 0) {
      rows[kept] = rows[k];
      values[kept++] = negated ? -values[k] : values[k];
    }
  add_column_sparse(lp, rows.data(), values.data(), static_cast<int>(kept));
}

void CommonLpReader::build_columns(lp_model* lp) {
  // The entries by column, each column's rows in increasing order (the
  // input gives them row by row).
  const int n = static_cast<int>(columns_.size()) - 1;
  std::vector<int> first = cleared_vector<int>(n + 2);
  for (const Entry& e : entries_) first[e.column + 1]++;
  for (int j = 1; j <= n + 1; j++) first[j] += first[j - 1];
  {
    std::vector<Entry> sorted = cleared_vector<Entry>(entries_.size());
    std::vector<int> next(first.begin(), first.end());
    for (const Entry& e : entries_) sorted[next[e.column]++] = e;
    entries_.swap(sorted);
  }
  reserve_column_space(lp, n, static_cast<long long>(entries_.size()));
  std::vector<int> mirrored;
  LossTally split;
  for (int j = 1; j <= n; j++) {
    const ColumnData& c = columns_[j];
    if (c.lower == -kInfinity) {
      allocate_or_die([&] {
        mirrored.push_back(j);
        return 0;
      });
      if (c.upper != kInfinity) continue;  // x- alone stands for x
    }
    add_column(lp, j, false, first);
    const int k = lp->columns;
    set_col_name(lp, k, c.name.c_str());
    set_int(lp, k, c.is_int ? TRUE : FALSE);
    if (c.lower == -kInfinity) continue;  // the positive part of a free x
    set_read_bounds(lp, k, c.lower, c.upper, kInfinity);
  }
  std::stable_sort(mirrored.begin(), mirrored.end(), [&](int a, int b) {
    return columns_[a].minus_inf_line < columns_[b].minus_inf_line;
  });
  for (int j : mirrored) {
    const ColumnData& c = columns_[j];
    const bool free = c.upper == kInfinity;
    const std::string part = c.name + (free ? "_" : "-");
    if (part.size() > static_cast<std::size_t>(NAME_LEN) || column_index_.count(part) != 0)
      fail(c.minus_inf_line, "No name for the negative part of column " + c.name + ": " + part +
                                 " is too long or taken");
    split.add(c.name);
    add_column(lp, j, true, first);
    const int k = lp->columns;
    set_col_name(lp, k, part.c_str());
    column_index_.emplace(part, k);
    set_int(lp, k, c.is_int ? TRUE : FALSE);
    if (!free && c.upper != 0) set_lowbo(lp, k, -c.upper);
  }
  print_loss_note(
      "columns without a lower bound are split as the MPS readers split them (x, and x_ or x-)",
      split, "column", "columns");
}

void CommonLpReader::build() {
  for (std::size_t j = 1; j < columns_.size(); j++) {
    const ColumnData& c = columns_[j];
    if (c.lower > c.upper || c.lower == kInfinity || c.upper == -kInfinity) {
      char text[160];
      std::snprintf(text, sizeof text, "Bad bounds of column %s (lower %g, upper %g)",
                    c.name.c_str(), static_cast<double>(c.lower), static_cast<double>(c.upper));
      fail(c.bound_line, text);
    }
  }
  lp_model* lp = model_.lp;
  if (maximise_) set_maxim(lp);
  static char no_coefficients[] = "";
  for (std::size_t i = 1; i < rows_.size(); i++) {
    const RowData& r = rows_[i];
    str_add_constraint(lp, no_coefficients, r.kind, 0);
    set_row_name(lp, static_cast<int>(i), r.name.c_str());
    set_rh(lp, static_cast<int>(i), r.rh);
    if (r.ranged) lp->orig_upbo[i] = r.range;
  }
  set_row_name(lp, 0, objective_name_.empty() ? default_row_name(0).c_str()
                                              : objective_name_.c_str());
  build_columns(lp);
  if (objective_constant_ != 0) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "the model record holds no objective constant: %.17g on line %d is dropped",
                  static_cast<double>(objective_constant_), objective_constant_line_);
    print_note(text);
  }
}

// The whole input, or an input error when it cannot be read.
std::string slurp(FILE* input) {
  std::string text;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, input)) != 0)
    allocate_or_die([&] {
      text.append(buffer, got);
      return 0;
    });
  return text;
}

}  // namespace

lp_model* read_common_lp(FILE* input) {
  const std::string text = slurp(input);
  // A NUL byte is no character of the dialect; the scanner reports it with
  // its line like any other.
  CommonLpReader reader(text);
  return reader.read();
}
