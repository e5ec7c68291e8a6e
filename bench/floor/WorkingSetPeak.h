#pragma once
// The page host process's peak working set, for the bench's memory column.
// Windows keeps that peak for the life of the process; under Wine it is the
// Linux peak resident set (VmHWM), which the kernel sets back to the current
// resident set when "5" is written to /proc/<pid>/clear_refs. The page host's
// Linux pid comes from ZOR_BENCH_UNIX_PID, which bench.py sets: Wine's own
// file calls open /proc/self in its server, not in this process.
#include <windows.h>

// Sets the peak back to what the process holds now and answers that peak in
// bytes; false when it cannot.
bool ResetPeakWorkingSet(double& bytes);
// The peak since the last reset, in bytes; false when the platform does not answer.
bool PeakWorkingSet(double& bytes);
