// The ENDATA line of the last MPS reading.
#include "mps_completeness.h"

#include "tabmodel.h"

namespace {
bool Endata_met = false;  // process-wide, like the readers' own state
}  // namespace

void record_mps_endata(bool met) { Endata_met = met; }

short mps_endata_read() { return Endata_met ? TRUE : FALSE; }
