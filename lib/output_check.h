// The end of a program's output: a write that failed (a full disk, a closed
// pipe, a device that takes nothing) is reported, not passed over.
#ifndef TABMODEL_OUTPUT_CHECK_H
#define TABMODEL_OUTPUT_CHECK_H

#include <cstdio>

// The status a program ends with when writing its output failed.
constexpr int kWriteFailedStatus = 2;

// Lets a write to a pipe whose reader has gone fail with "Broken pipe",
// which finish_output then reports, instead of killing the process without
// a word. Call it before the first write.
void report_closed_pipes();

// Flushes the stream and checks it. When any write to it failed, prints
// "Error writing <stream_name>: <system error>" on standard error and ends
// the process with kWriteFailedStatus.
void finish_output(FILE* stream, const char* stream_name);

#endif  // TABMODEL_OUTPUT_CHECK_H
