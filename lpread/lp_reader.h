// The model-assembly operations of the LP reader (module read), called by
// the parser as it recognises each construct. They collect the model in a
// hash table of variables, a stack of right-hand sides and a list of row
// labels; readinput() lays the collection out in the new record.
#ifndef TABMODEL_LP_READER_H
#define TABMODEL_LP_READER_H

#include <string>

#include "tabmodel.h"

namespace lpread {

constexpr int kHashSize = 10007;  // buckets of the variable table (a prime)

// Relation codes of rows and pending constraints: the row kinds, and one
// more for the objective row.
constexpr short kRelateObjective = 3;

// Variable terms of the constraint being read: 0 none, 1 all naming one
// variable (held in tmp_store), 2 or more once a second one has appeared.
extern int Lin_term_count;
extern int Verbose;

// Clears the collection; Rows, Columns and Non_zeros start at 0.
void init_read();
// One variable term of row `row` (0 = objective). A name longer than
// NAME_LEN characters ends the reading.
void var_store(const std::string& name, int row, Real value);
// A constant already moved to the right-hand side.
void rhs_store(Real value);
// The relation of the current constraint, from the relation token's text.
void store_re_op();
// Forgets the pending term's coefficient and constants (and its label).
void null_tmp_store();
// Turns the pending single-variable constraint into a bound.
void store_bounds();
// The label read before a constraint's colon; `row` is the current Rows.
void add_constraint_name(const std::string& name, int row);
// One name of an integer declaration.
void add_int_var(const std::string& name);
// A syntax error: reports it with the line and ends the process (status 1).
[[noreturn]] void yyerror(const char* message);

// The ELF hash of a name, modulo kHashSize.
int hashval(const std::string& name);

}  // namespace lpread

#endif  // TABMODEL_LP_READER_H
