// The LP reader: what each construct of LP text means, and the new model
// record built from it.
//
// - A constraint naming two or more distinct variables is a row; one naming
//   a single variable is a bound on it ("3 x >= 2 x + 1" is x >= 1, and a
//   negative coefficient turns the relation round: "-x >= -10" is x <= 10);
//   one without variables is dropped with a warning.
// - Bounds only tighten: a later bound that does not improve on the
//   current one is reported as ineffective; one that would make a variable
//   negative, or cross the other bound, ends the reading.
// - A label names the row its constraint becomes; the label of a
//   constraint that becomes a bound or is dropped names nothing.
// - Columns are numbered in the order of the 10007-bucket hash table of
//   names: by bucket, and within a bucket the newest variable first.
// - Coefficients, right-hand sides and bounds keep every digit of their
//   double conversion; repeated terms of one row are summed in Real.
// - An objective without max: or min: is maximised.
//
// The reader counts in the working variables Rows, Columns, Non_zeros, Sum
// and Maximise, so it unbinds the current model before it starts.
#include "lp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "lp_scanner.h"
#include "model_internal.h"

namespace lpread {

int Lin_term_count;
int Verbose;

namespace {

constexpr Real kNoUpperBound = 1e24;
constexpr int kNone = -1;

struct hash_elem {
  char name[NAME_LEN + 1];
  unsigned char length;
  int next;          // next element of the same bucket
  int bnd;           // its bound_rec, or kNone
  int int_declared;  // TRUE once declared integer
};

struct col_elem {
  Real value;  // first: a Real's alignment would pad an int before it
  int row;
  int next;   // entry of the next lower row, or kNone
  int owner;  // the variable's hash_elem
};

struct bound_rec {
  Real upbound;
  Real lowbound;
};

struct rside {
  Real value;
  short relat;
};

struct constraint_name {
  std::string name;
  int row;
};

// The pending first term of the constraint being read, with its label.
struct tmp_store_t {
  std::string name;
  int row = 0;
  Real value = 0;
  Real rhs_value = 0;
  short relat = ROW_LE;
  std::string label;  // label of this constraint, until it proves to be a row
  int label_row = 0;
  bool has_label = false;
};

// The newest coefficient entry of a variable and its row.
struct entry_head {
  int col = kNone;
  int col_row = kNone;
};

// Finds a variable by name in constant time, beside the buckets that
// decide the column order (which a long bucket would make slow to search).
// A slot holds the start of the name and the variable's newest entry too,
// so that a term of a known variable with a short name touches nothing but
// its slot.
class NameIndex {
 public:
  struct Slot {
    std::uint64_t prefix = 0;  // the name's first eight characters, zero-padded
    std::uint32_t tag = 0;     // high half of the hash; lowest bit: longer than eight
    int element = kNone;
    entry_head head;
  };

  void clear() { std::vector<Slot>(kInitialSlots).swap(slots_), count_ = 0; }

  // The variable's slot, or nullptr. Valid until the next insert.
  Slot* find(std::string_view name) {
    const std::uint64_t h = hash(name);
    const std::uint32_t tag = tag_of(h, name);
    const std::uint64_t prefix = prefix_of(name);
    for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.element == kNone) return nullptr;
      if (slot.tag == tag && slot.prefix == prefix &&
          (name.size() <= sizeof prefix || name_of_element(slot.element) == name))
        return &slot;
    }
  }

  // Starts fetching the slot where a lookup of the name begins.
  void prefetch(std::string_view name) const {
    __builtin_prefetch(&slots_[hash(name) & (slots_.size() - 1)]);
  }

  // The new variable's slot, without entries. Valid until the next insert.
  Slot* insert(std::string_view name, int element) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    count_++;
    const std::uint64_t h = hash(name);
    return place(h, Slot{prefix_of(name), tag_of(h, name), element, entry_head{}});
  }

 private:
  static constexpr std::size_t kInitialSlots = 1024;

  // FNV-1a: the ELF hash clusters short names.
  static std::uint64_t hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  // Names hold no NUL, so the zero-padded prefix tells the short ones apart.
  static std::uint64_t prefix_of(std::string_view name) {
    std::uint64_t prefix = 0;
    std::memcpy(&prefix, name.data(), std::min(name.size(), sizeof prefix));
    return prefix;
  }
  static std::uint32_t tag_of(std::uint64_t h, std::string_view name) {
    return (static_cast<std::uint32_t>(h >> 32) & ~1u) | (name.size() > sizeof(std::uint64_t));
  }
  static std::string_view name_of_element(int element);

  Slot* place(std::uint64_t h, const Slot& slot) {
    std::size_t i = h & (slots_.size() - 1);
    while (slots_[i].element != kNone) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
    return &slots_[i];
  }

  void grow() {
    std::vector<Slot> old = allocate_or_die([&] { return std::vector<Slot>(2 * slots_.size()); });
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.element != kNone) place(hash(name_of_element(slot.element)), slot);
  }

  std::vector<Slot> slots_ = std::vector<Slot>(kInitialSlots);
  std::size_t count_ = 0;
};

std::vector<int> Hash_tab;  // [0..kHashSize-1] bucket heads
std::vector<hash_elem> elements;
std::deque<col_elem> entries;  // a deque: growing never copies it
std::vector<bound_rec> bounds;
std::vector<rside> rsides;                      // the stack; back() is First_rside, [r] is row r
std::vector<constraint_name> constraint_names;  // oldest first
tmp_store_t tmp_store;
NameIndex name_index;
std::vector<short> relat;  // [0..Rows], while the record is built

std::string_view name_of(const hash_elem& e) { return {e.name, e.length}; }

std::string_view NameIndex::name_of_element(int element) { return name_of(elements[element]); }

int gethash(std::string_view name) {
  const NameIndex::Slot* slot = name_index.find(name);
  return slot == nullptr ? kNone : slot->element;
}

// Counts one more of something the record indexes with an int.
void count_one_more(int& counter) {
  if (counter == INT32_MAX) alloc_failed("malloc");
  counter++;
}

// A new variable at the head of its bucket, without coefficients; returns
// its slot of the name index.
NameIndex::Slot* new_variable(std::string_view name) {
  const int bucket = hashval(std::string(name));
  const int index = static_cast<int>(elements.size());
  hash_elem e{};
  std::memcpy(e.name, name.data(), name.size());
  e.length = static_cast<unsigned char>(name.size());
  e.next = Hash_tab[bucket];
  e.bnd = kNone;
  e.int_declared = FALSE;
  allocate_or_die([&] {
    elements.push_back(e);
    return 0;
  });
  Hash_tab[bucket] = index;
  count_one_more(Columns);
  return name_index.insert(name, index);
}

// The variable's entry for `row`, or kNone. Rows arrive in increasing
// order and each list runs from its highest row down, so the search stops
// at the first entry not above `row`: normally the head, whose row the
// variable keeps at hand.
int getrow(const entry_head& e, int row) {
  if (e.col == kNone || e.col_row < row) return kNone;
  if (e.col_row == row) return e.col;
  for (int k = e.col; k != kNone; k = entries[k].next)
    if (entries[k].row <= row) return entries[k].row == row ? k : kNone;
  return kNone;
}

void add_entry(NameIndex::Slot& slot, int row, Real value) {
  entry_head& e = slot.head;
  allocate_or_die([&] {
    entries.push_back(col_elem{value, row, e.col, slot.element});
    return 0;
  });
  e.col = static_cast<int>(entries.size()) - 1;
  e.col_row = row;
  count_one_more(Non_zeros);
}

int create_bound_rec() {
  allocate_or_die([] {
    bounds.push_back(bound_rec{kNoUpperBound, 0});
    return 0;
  });
  return static_cast<int>(bounds.size()) - 1;
}

void check_name_length(const std::string& name, const char* message) {
  if (name.size() > static_cast<std::size_t>(NAME_LEN)) {
    std::fprintf(stderr, message, NAME_LEN);
    terminate_process(1);
  }
}

void push_rside(Real value, short code) {
  allocate_or_die([&] {
    rsides.push_back(rside{value, code});
    return 0;
  });
}

// Records one coefficient.
void store(const std::string& name, int row, Real value) {
  if (value == 0) {
    std::fprintf(stderr,
                 "(store) Warning, variable %s has an effective coefficient of 0 on line %d. "
                 "Ignored.\n",
                 name.c_str(), yylineno);
    return;
  }
  // The slots of a large model lie far apart in memory: the next term's is
  // fetched while this one is stored.
  name_index.prefetch(upcoming_name());
  NameIndex::Slot* slot = name_index.find(name);
  if (slot == nullptr) {
    add_entry(*new_variable(name), row, value);
    return;
  }
  const int found = getrow(slot->head, row);
  if (found != kNone)
    entries[found].value += value;  // the sum stays even when 0
  else
    add_entry(*slot, row, value);
}

// The constraint has just turned out to be a row: its pending constants,
// relation, label and first term become the row's.
void open_row(const std::string& name, int row, Real value) {
  push_rside(tmp_store.rhs_value, tmp_store.relat);
  if (tmp_store.has_label)
    allocate_or_die([] {
      constraint_names.push_back(constraint_name{tmp_store.label, tmp_store.label_row});
      return 0;
    });
  if (tmp_store.value == 0)
    std::fprintf(stderr,
                 "Warning, variable %s has an effective coefficient of 0 on line %d. Ignored.\n",
                 tmp_store.name.c_str(), yylineno);
  else
    store(tmp_store.name, tmp_store.row, tmp_store.value);
  null_tmp_store();
  store(name, row, value);
}

// Kinds of the bound a single-variable constraint gives.
bool sets_lower(short code) { return code == ROW_EQ || code == ROW_GE; }
bool sets_upper(short code) { return code == ROW_EQ || code == ROW_LE; }

[[noreturn]] void bound_error(const char* message) {
  std::fprintf(stderr, message, yylineno);
  terminate_process(1);
}

void release_collection() {
  std::vector<int>().swap(Hash_tab);
  std::vector<hash_elem>().swap(elements);
  std::deque<col_elem>().swap(entries);
  std::vector<bound_rec>().swap(bounds);
  std::vector<rside>().swap(rsides);
  std::vector<constraint_name>().swap(constraint_names);
  name_index.clear();
  tmp_store = tmp_store_t{};
}

}  // namespace

int hashval(const std::string& name) {
  std::uint32_t h = 0;
  for (unsigned char c : name) {
    h = (h << 4) + c;
    const std::uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return static_cast<int>(h % kHashSize);
}

void init_read() {
  Rows = 0;
  Non_zeros = 0;
  Columns = 0;
  release_collection();
  allocate_or_die([] {
    Hash_tab.assign(kHashSize, kNone);
    rsides.push_back(rside{0, kRelateObjective});
    return 0;
  });
  Lin_term_count = 0;
}

void var_store(const std::string& name, int row, Real value) {
  check_name_length(name, "Variable name too long, at most %d characters allowed\n");
  if (!(Lin_term_count == 1 && name == tmp_store.name)) Lin_term_count++;
  if (row == 0) {
    store(name, 0, value);
    return;
  }
  if (Lin_term_count == 1) {
    tmp_store.name = name;
    tmp_store.row = row;
    tmp_store.value += value;
    return;
  }
  if (Lin_term_count == 2) {
    open_row(name, row, value);
    return;
  }
  store(name, row, value);
}

void rhs_store(Real value) {
  if (Lin_term_count > 1)
    rsides.back().value += value;
  else
    tmp_store.rhs_value += value;
}

void store_re_op() {
  short code = ROW_LE;
  switch (yytext()[0]) {
    case '=':
      code = ROW_EQ;
      break;
    case '>':
      code = ROW_GE;
      break;
    default:
      code = ROW_LE;
  }
  if (Lin_term_count > 1)
    rsides.back().relat = code;
  else
    tmp_store.relat = code;
}

void null_tmp_store() {
  tmp_store.value = 0;
  tmp_store.rhs_value = 0;
  tmp_store.has_label = false;
}

void store_bounds() {
  if (tmp_store.value == 0) {
    std::fprintf(stderr,
                 "Error, variable %s has an effective coefficient of 0 in bound on line %d. "
                 "Exiting.\n",
                 tmp_store.name.c_str(), yylineno);
    terminate_process(1);
  }
  int index = gethash(tmp_store.name);
  if (index == kNone) index = new_variable(tmp_store.name)->element;
  if (elements[index].bnd == kNone) {
    const int b = create_bound_rec();
    elements[index].bnd = b;
  }
  bound_rec& bound = bounds[elements[index].bnd];

  short code = tmp_store.relat;
  if (tmp_store.value < 0) {
    if (code == ROW_LE)
      code = ROW_GE;
    else if (code == ROW_GE)
      code = ROW_LE;
  }
  // 0 divided by a negative coefficient is -0, which would print as "-0".
  Real b = tmp_store.rhs_value / tmp_store.value;
  if (b == 0) b = 0;
  if (sets_upper(code) && b < 0)
    bound_error("Error on line %d: variables must always be non-negative\n");
  if (code == ROW_GE && b <= 0)
    std::fprintf(stderr, "Warning on line %d: useless bound; variables are always >= 0\n",
                 yylineno);
  if (sets_lower(code)) {
    if (b > bound.lowbound)
      bound.lowbound = b;
    else
      std::fprintf(stderr, "Ineffective lower bound on line %d, ignored\n", yylineno);
  }
  if (sets_upper(code)) {
    if (b < bound.upbound)
      bound.upbound = b;
    else
      std::fprintf(stderr, "Ineffective upper bound on line %d, ignored\n", yylineno);
  }
  if (bound.lowbound > bound.upbound)
    bound_error("Error: bound on line %d contradicts earlier bounds, exiting\n");
  null_tmp_store();
}

void add_constraint_name(const std::string& name, int row) {
  check_name_length(name, "Constraint name too long, at most %d characters allowed\n");
  tmp_store.label = name;
  tmp_store.label_row = row;
  tmp_store.has_label = true;
}

void add_int_var(const std::string& name) {
  if (Verbose) std::fprintf(stderr, "int: %s\n", name.c_str());
  const int index = gethash(name);
  if (index == kNone)
    std::fprintf(stderr, "Unknown variable %s declared integer on line %d, ignored\n", name.c_str(),
                 yylineno);
  else if (elements[index].int_declared)
    std::fprintf(stderr, "Variable %s declared integer more than once on line %d\n", name.c_str(),
                 yylineno);
  else
    elements[index].int_declared = TRUE;
}

void yyerror(const char* message) {
  std::fprintf(stderr, "PARSING ERROR: %s on line %d, quiting\n", message, yylineno);
  terminate_process(1);
}

namespace {

// Row kind prefixes of the echo, by relation code.
constexpr const char* kEchoRowKind[] = {" L  ", " E  ", " G  ", " N  "};

// The collected model as read, before the sense and the row kinds act on
// it, in a layout close to MPS.
void print_echo(const lp_model* lp) {
  std::printf("\n**********Data read**********\n");
  std::printf("Rows    : %d\n", Rows);
  std::printf("Columns : %d\n", Columns);
  std::printf("Nonnuls : %d\n", Non_zeros);
  std::printf("NAME          LPPROB\n");
  std::printf("ROWS\n");
  for (int r = 0; r <= Rows; r++)
    std::printf("%s%s\n", kEchoRowKind[relat[r]], lp->row_names[r].c_str());
  std::printf("COLUMNS\n");
  for (int j = 1; j <= Columns; j++)
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
      std::printf("    %-8s  %-8s  %g\n", lp->col_names[j].c_str(),
                  lp->row_names[lp->mat[k].row_nr].c_str(), static_cast<double>(lp->mat[k].value));
  std::printf("RHS\n");
  for (int r = 0; r <= Rows; r++)
    std::printf("    RHS       %-8s  %g\n", lp->row_names[r].c_str(),
                static_cast<double>(lp->orig_rh[r]));
  std::printf("BOUNDS\n");
  for (int j = 1; j <= Columns; j++) {
    if (lp->orig_upbo[Rows + j] < lp->infinite)
      std::printf(" UP BND       %-8s  %g\n", lp->col_names[j].c_str(),
                  static_cast<double>(lp->orig_upbo[Rows + j]));
    if (lp->orig_lowbo[Rows + j] > 0)
      std::printf(" LO BND       %-8s  %g\n", lp->col_names[j].c_str(),
                  static_cast<double>(lp->orig_lowbo[Rows + j]));
  }
  std::printf("ENDATA\n");
}

// Lays the collection out in the new record (rows and columns counted).
void readinput(lp_model* lp) {
  for (auto label = constraint_names.rbegin(); label != constraint_names.rend(); ++label)
    if (label->row >= 0 && label->row <= Rows) lp->row_names[label->row] = label->name;

  for (int r = Rows; r >= 0; r--) {
    relat[r] = rsides[r].relat;
    lp->orig_rh[r] = rsides[r].value;
  }
  for (int r = 1; r <= Rows; r++)
    if (relat[r] == ROW_EQ) lp->orig_upbo[r] = 0;
  for (int r = 0; r <= Rows; r++) {
    if (!lp->row_names[r].empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "r_%06d", r);
    lp->row_names[r] = name;
  }

  // Bucket by bucket, each from its head: this numbers the columns.
  std::vector<int> entry_count = cleared_vector<int>(elements.size());
  for (const col_elem& c : entries) entry_count[c.owner]++;
  std::vector<int> column_of = cleared_vector<int>(elements.size());
  std::vector<int> next_place = cleared_vector<int>(Columns + 1);
  int j = 0;
  int placed = 0;
  for (int bucket = 0; bucket < kHashSize; bucket++) {
    for (int k = Hash_tab[bucket]; k != kNone; k = elements[k].next) {
      const hash_elem& e = elements[k];
      j++;
      column_of[k] = j;
      lp->col_end[j - 1] = next_place[j] = placed;
      placed += entry_count[k];
      if (e.int_declared) lp->must_be_int[Rows + j] = TRUE;
      if (e.bnd != kNone) {
        lp->orig_lowbo[Rows + j] = bounds[e.bnd].lowbound;
        lp->orig_upbo[Rows + j] = bounds[e.bnd].upbound;
      }
      lp->col_names[j].assign(e.name, e.length);
    }
  }
  lp->col_end[Columns] = Non_zeros;
  // Each variable's entries newest (highest row) first, its list order;
  // placed in one pass rather than by walking the scattered lists.
  for (auto c = entries.rbegin(); c != entries.rend(); ++c)
    lp->mat[next_place[column_of[c->owner]]++] = mat_entry{c->row, c->value};
  if (Verbose) print_echo(lp);
}

// The row kinds, as set_constr_type gives them row by row, in one pass
// over the matrix: greater-or-equal rows are stored negated.
void apply_row_kinds(lp_model* lp) {
  bool any_negated = false;
  for (int r = 1; r <= Rows; r++) {
    switch (relat[r]) {
      case ROW_LE:
      case ROW_EQ:
        lp->orig_upbo[r] = relat[r] == ROW_EQ ? 0 : lp->infinite;
        break;
      case ROW_GE:
        lp->orig_upbo[r] = lp->infinite;
        lp->row_negated[r] = TRUE;
        if (lp->orig_rh[r] != 0) lp->orig_rh[r] = -lp->orig_rh[r];
        any_negated = true;
        break;
      default:
        error("Constraint type not (yet) implemented");
    }
    lp->basis_ok = FALSE;
  }
  if (!any_negated) return;
  lp->eta_ok = FALSE;
  for (int k = 0; k < lp->non_zeros; k++) {
    mat_entry& entry = lp->mat[k];
    if (entry.row_nr > 0 && lp->row_negated[entry.row_nr]) entry.value = -entry.value;
  }
}

// A record as make_lp makes it for the counted rows and columns, with
// names present and the matrix sized to exactly the entries read.
lp_model* new_record(const char* lp_name) {
  lp_model* lp = make_lp(Rows, Columns);
  lp->model_name = stored_name(lp_name);
  allocate_or_die([&] {
    lp->has_names = TRUE;
    lp->row_names.assign(Rows + 1, std::string());
    lp->col_names.assign(Columns + 1, std::string());
    lp->non_zeros = Non_zeros;
    lp->mat_alloc = Non_zeros;
    lp->mat.assign(Non_zeros, mat_entry{0, 0});
    lp->col_no.assign(Non_zeros + 1, 0);
    return 0;
  });
  return lp;
}

// A reading that ends by an exception (an error reported instead of fatal)
// closes its stream, as a finished reading does, and releases its tables
// and any record it had begun.
struct AbandonedReading {
  FILE* input;
  lp_model* record = nullptr;
  bool handed_out = false;
  ~AbandonedReading() {
    if (handed_out) return;
    if (input != nullptr && scan_stream() == input) std::fclose(input);
    if (scan_stream() == input) end_scan();
    release_collection();
    std::vector<short>().swap(relat);
    delete_lp(record);
  }
};

}  // namespace

}  // namespace lpread

lp_model* read_lp_file(FILE* input, short verbose, const char* lp_name) {
  using namespace lpread;
  Verbose = verbose;
  unbind_current_model();
  AbandonedReading abandoned{input};
  start_scan(input);
  Maximise = TRUE;
  yyparse();
  if (input != nullptr) std::fclose(input);
  end_scan();

  Rows--;  // the parser counted the objective as a row
  Sum = Rows + Columns;
  lp_model* lp = abandoned.record = new_record(lp_name);
  relat = cleared_vector<short>(Rows + 1);
  readinput(lp);
  release_collection();
  if (Maximise) set_maxim(lp);
  apply_row_kinds(lp);
  std::vector<short>().swap(relat);
  abandoned.handed_out = true;
  return lp;
}
