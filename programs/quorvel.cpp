// quorvel: reads a model in LP text on standard input and writes it in MPS
// on standard output. Takes no arguments; any argument prints the banner
// and the usage line instead. Progress lines and notes on what MPS cannot
// carry go to standard error; input errors end the process with status 1,
// a failed write with status 2.
#include <cstdio>
#include <new>

#include "alloc.h"
#include "output_check.h"
#include "tabmodel.h"

int main(int argc, char** /*argv*/) {
  report_closed_pipes();
  if (argc != 1) {
    std::printf("lp to mps file converter by the tabmodel developers\n");
    std::printf("Usage: quorvel < inputfile.lp >  outputfile.mps\n");
    finish_output(stdout, "standard output");
    return 0;
  }
  // Every allocation of the library reports its own failure; this only
  // catches one that slipped through, so that none ends in an abort.
  try {
    std::fprintf(stderr, "reading lp file\n");
    lp_model* lp = read_lp_file(stdin, FALSE, "from_lp_file");
    if (lp != nullptr) {
      std::fprintf(stderr, "writing mps file\n");
      write_MPS(lp, stdout);
    }
  } catch (const std::bad_alloc&) {
    alloc_failed("malloc");
  }
  finish_output(stdout, "standard output");
  return 0;
}
