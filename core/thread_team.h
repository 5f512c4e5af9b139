#pragma once
// A team of worker threads kept for the life of the process, for the steps
// of the precise arithmetic that share their work among threads (the fill
// of the matrix, the far field).
//
// Starting a thread costs some tens of microseconds on a virtual machine
// (measured here: 40 to 60 us each, the first ones more), as much as a
// 72-pulse fill gains from it; a step that started its own threads paid that
// at every step and frequency. The team's threads are started once, the
// first few by the caller and the rest by the threads already started (so
// the caller goes on to its own share after starting one), and between steps
// they wait, asleep, for the next.
//
// Work is shared the way the steps already share it: each participant takes
// blocks from a counter of its own step until none is left, so a thread that
// joins late, or never, changes which thread evaluates a block and not what
// the block gives. The caller always takes part: if every team thread is
// busy with another caller's step (the sweep's jobs), it does all the work
// itself.

#include <functional>

namespace zantrix {

// Runs body(participant) on up to `threads` threads at once: on the calling
// thread as participant 0 and on team threads as participants 1, 2, ...
// (each number once), and returns when every call has returned. A team
// thread that is not free in time does not take part. An exception thrown by
// any call is thrown again here once every call has returned. The team
// grows to at most the machine's processors less one.
void runOnThreads(int threads, const std::function<void(int participant)>& body);

// Starts, in the background, the team threads a later runOnThreads(threads,
// ...) will use, so that they are running when that step begins: the caller
// starts one, which starts the rest. Returns at once.
void prepareThreads(int threads);

// How many threads the team has started so far (for the tests).
int teamThreadsStarted();

// The processors free for a step now: this process's, less those running
// other work (the machine's running tasks, less the caller and the team's
// threads that are awake); at least 1. A step is given no more threads than
// that: a thread that shares its processor with other work may be stopped
// holding a piece of the step, and the step waits for it. A process held to
// part of the machine counts every processor of that part free.
int freeProcessors();

}  // namespace zantrix
