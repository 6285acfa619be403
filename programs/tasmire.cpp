// tasmire: a filter that reads a model in MPS on standard input and writes
// it in LP text on standard output. Any argument only prints the usage.
// Notes on what LP text cannot carry go to standard error; a failed write
// ends the program with status 2.
#include <cstdio>
#include <new>

#include "alloc.h"
#include "output_check.h"
#include "tabmodel.h"

int main(int argc, char** /*argv*/) {
  report_closed_pipes();
  if (argc != 1) {
    std::printf("mps to lp file converter by the tabmodel developers\n");
    std::printf("Usage: tasmire < inputfile.mps >  outputfile.lp\n");
    finish_output(stdout, "standard output");
    return 0;
  }
  // Every allocation of the library reports its own failure; this only
  // catches one that slipped through, so that none ends in an abort.
  try {
    std::fprintf(stderr, "reading mps file\n");
    lp_model* lp = read_mps(stdin, FALSE);
    if (lp != nullptr) {
      std::fprintf(stderr, "writing lp file\n");
      write_LP(lp, stdout);
    }
  } catch (const std::bad_alloc&) {
    alloc_failed("malloc");
  }
  finish_output(stdout, "standard output");
  return 0;
}
