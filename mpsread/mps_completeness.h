// Whether the last MPS reading met its ENDATA line: both readers record it,
// mps_endata_read() (tabmodel.h) tells it.
#ifndef TABMODEL_MPS_COMPLETENESS_H
#define TABMODEL_MPS_COMPLETENESS_H

void record_mps_endata(bool met);

#endif  // TABMODEL_MPS_COMPLETENESS_H
