// The LP text scanner and parser (module lp). The scanner cuts the input
// into tokens by longest match; the parser checks them against the grammar
// and hands each construct to the model-assembly operations of lp_reader.h.
// Both keep process-wide state, so one reading runs at a time.
#ifndef TABMODEL_LP_SCANNER_H
#define TABMODEL_LP_SCANNER_H

#include <cstdio>
#include <string>
#include <string_view>

#include "tabmodel.h"

namespace lpread {

// Token kinds handed to the parser. White space and comments produce none;
// a foreign character is reported by the scanner itself and skipped.
enum Token : int {
  kEndOfInput = 0,
  kMinimise,  // min: (any case, colon attached)
  kMaximise,  // max: (any case, colon attached)
  kNumber,    // f holds its value
  kSign,      // a run of blanks, newlines, + and - with at least one sign; Sign holds it
  kName,      // Last_var holds its text
  kColon,
  kTimes,
  kRelation,  // <, <=, >, >= or =; yytext() holds it
  kEnd,       // ;
  kComma,
};

constexpr int kMaxTokenLength = 8191;    // longest token or run of white space
constexpr int kInputBufferSize = 16384;  // the scanner's window on the input

// What the scanner records as it goes.
extern std::string Last_var;  // text of the most recent name
extern Real f;                // value of the most recent number
extern short Sign;            // most recent sign token: TRUE when negative
extern int yylineno;          // line counter, 1 at the start of the input

// Makes `input` the scanner's input and resets its whole state: normal
// (not comment) state, line 1, nothing pending from an earlier stream. The
// stream of an earlier scan that was never ended is closed.
void start_scan(FILE* input);
// Ends the scan and releases the buffer; the caller closes the stream.
void end_scan();
// The stream of the scan in progress, nullptr when none is.
FILE* scan_stream();

// The next token kind, kEndOfInput at the end of the input (also inside an
// unterminated comment). Fatal, with status 1: a token longer than
// kMaxTokenLength ("token too large, exceeds YYLMAX"), a token that outgrows
// the input window (kInputBufferSize - 1 characters or more, "input buffer
// overflow, ..."), a failed read ("input in flex scanner failed").
int yylex();
// The text of the token yylex() returned last.
const std::string& yytext();
// A guess at the next name in the input already read, for fetching its
// record ahead of time: the text of the first name-like word after the
// scanning position, or empty. Reads no input and changes no state.
std::string_view upcoming_name();

// Parses the whole input, calling the reader's operations as it recognises
// each construct. Returns 0; a syntax error ends the process via yyerror().
int yyparse();

}  // namespace lpread

#endif  // TABMODEL_LP_SCANNER_H
