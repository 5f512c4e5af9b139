#pragma once
// What the machine offers a run: its processors and its memory.

namespace zantrix {

// The processors this process may run on (at least 1).
int processorCount();

// The memory available to a new allocation now, in bytes: the system's
// estimate of memory available without swapping, or 0 when it cannot be
// read.
double availableMemoryBytes();

// The processors the system has online (at least 1).
int onlineProcessorCount();

// How many tasks of the whole machine are running or waiting for a
// processor now (the caller's thread among them), or -1 when the system
// does not say.
int runningTaskCount();

// Whether this processor and the system run AVX2 (with FMA for the second),
// asked of the processor itself when first needed: the compiler's own
// feature test would make every run ask for all of its features at start-up
// (some tens of microseconds on a virtual machine, where each question is
// answered by the host).
bool processorHasAvx2();
bool processorHasAvx2Fma();

// The thread count of a request: `requested` when it is at least 1, else
// every processor.
int threadCountFor(int requested);

}  // namespace zantrix
