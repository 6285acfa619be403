// The solver's own process-wide state. All of it starts at zero; only
// Warn_count lives across solves on purpose (the rounding warnings are
// limited per process, not per solve).
#include "solver.h"
#include "tabmodel.h"

int Warn_count = 0;
Real TREJ = 0;  // no operation of the toolkit sets it; a library user may
Real TINV = 0;  // kept beside TREJ; nothing reads it
Real Extrad = 0;
short JustInverted = FALSE;
short DoInvert = FALSE;
short Doiter = FALSE;
short Status = 0;
int Level = 0;
short Break_bb = FALSE;
Trouble Solve_trouble = Trouble::none;
int Verdict_variable = 0;
long Solve_serial = 0;
