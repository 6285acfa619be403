// The LP text parser: one function per production of the grammar
//
//   lp-file         objective constraint {constraint} {int-declaration} end-of-input
//   objective       [max: | min:] objective-sum ";"
//   objective-sum   [sign] variable-term {sign variable-term}
//   variable-term   name | number name | number "*" name
//   constraint      [name ":"] side relation side ";"
//   side            [sign] side-term {sign side-term}
//   side-term       variable-term | number
//   int-declaration name name {[","] name} ";"
//
// with each action where the grammar performs it. Every constraint is
// normalised to variable terms on the left and constants on the right: a
// term's sign flips when exactly one of "preceded by a minus" (isign) and
// "on the right-hand side" (make_neg) holds, a constant's when both or
// neither do. The parser reads one token beyond a construct only where the
// grammar needs it: after a number (does a name or "*" follow?), after a
// name that begins a constraint (a label, a term or an int declaration?),
// and after each constraint's ";". The line number in a message counts the
// newlines of every token read so far, that look-ahead included.
#include "lp_reader.h"
#include "lp_scanner.h"

namespace lpread {

namespace {

struct Parser {
  int t = kEndOfInput;  // the token being looked at
  short isign = FALSE;
  short make_neg = FALSE;

  void next() { t = yylex(); }
  [[noreturn]] void fail() { yyerror("parse error"); }

  // A complete variable term with coefficient `value` (1 for a bare name).
  void variable(Real value) {
    if (isign != make_neg) value = -value;
    var_store(Last_var, Rows, value);
    isign = FALSE;
  }
  // A side-term that is a lone number, moved to the right-hand side.
  void constant(Real value) {
    if (isign == make_neg) value = -value;
    rhs_store(value);
    isign = FALSE;
  }

  void lp_file();
  void objective();
  void objective_sum();
  void variable_term();
  void constraint_after_name(const std::string& name);
  void constraint_body();
  void relation_and_right_side();
  void side();
  void side_rest();
  void side_term();
  void end_of_constraint();
  void int_declarations();
};

void Parser::lp_file() {
  next();
  objective();
  next();
  int constraints = 0;
  while (!(t == kEndOfInput && constraints > 0)) {
    if (t == kName) {
      const std::string name = Last_var;  // the look-ahead may be a name too
      next();
      // name name: the first word of an integer declaration and its first name.
      if (t == kName && constraints > 0) return int_declarations();
      constraint_after_name(name);
    } else {
      constraint_body();
    }
    constraints++;
  }
}

void Parser::objective() {
  const int keyword = t;
  if (keyword == kMaximise || keyword == kMinimise) next();
  objective_sum();
  if (t != kEnd) fail();
  Rows++;
  Lin_term_count = 0;
  isign = make_neg = FALSE;
  if (keyword == kMaximise) Maximise = TRUE;
  if (keyword == kMinimise) Maximise = FALSE;
}

void Parser::objective_sum() {
  if (t == kSign) {
    isign = Sign;
    next();
  }
  variable_term();
  while (t == kSign) {
    isign = Sign;
    next();
    variable_term();
  }
}

// On return t is the token after the term.
void Parser::variable_term() {
  if (t == kName) {
    variable(1);
    next();
    return;
  }
  if (t != kNumber) fail();
  const Real value = f;
  next();
  if (t == kTimes) next();
  if (t != kName) fail();
  variable(value);
  next();
}

// A constraint whose first token was the name `name`; t is the token
// after it.
void Parser::constraint_after_name(const std::string& name) {
  if (t == kColon) {
    add_constraint_name(name, Rows);
    next();
    return constraint_body();
  }
  // The name was a bare variable term, complete now that t is known. It is
  // stored as the scanner's latest name, which is the look-ahead when that
  // is a name too (a syntax error follows then, but the length check of
  // the look-ahead's name comes first).
  variable(1);
  side_rest();
  relation_and_right_side();
}

void Parser::constraint_body() {
  side();
  relation_and_right_side();
}

// From the relation to the look-ahead after ";".
void Parser::relation_and_right_side() {
  if (t != kRelation) fail();
  store_re_op();
  make_neg = TRUE;
  next();
  side();
  if (t != kEnd) fail();
  next();
  end_of_constraint();
}

void Parser::side() {
  if (t == kSign) {
    isign = Sign;
    next();
  }
  side_term();
  side_rest();
}

void Parser::side_rest() {
  while (t == kSign) {
    isign = Sign;
    next();
    side_term();
  }
}

// On return t is the token after the term.
void Parser::side_term() {
  if (t != kNumber) return variable_term();
  const Real value = f;
  next();
  if (t == kName || t == kTimes) {
    if (t == kTimes) next();
    if (t != kName) fail();
    variable(value);
    next();
    return;
  }
  constant(value);
}

// A constraint with two or more variables is a row; one with a single
// variable is a bound on it; one without variables is dropped.
void Parser::end_of_constraint() {
  if (Lin_term_count == 0) {
    std::fprintf(stderr, "WARNING line %d: constraint contains no variables\n", yylineno);
    null_tmp_store();
  } else if (Lin_term_count > 1) {
    Rows++;
  } else {
    store_bounds();
  }
  Lin_term_count = 0;
  isign = make_neg = FALSE;
}

// t is the first declared name; the declaration's first word is behind us.
void Parser::int_declarations() {
  for (;;) {
    add_int_var(Last_var);
    next();
    while (t != kEnd) {
      if (t == kComma) next();
      if (t != kName) fail();
      add_int_var(Last_var);
      next();
    }
    next();
    if (t == kEndOfInput) return;
    if (t != kName) fail();
    next();
    if (t != kName) fail();
  }
}

}  // namespace

int yyparse() {
  init_read();
  Sign = FALSE;
  Parser parser;
  parser.lp_file();
  return 0;
}

}  // namespace lpread
