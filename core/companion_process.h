#pragma once
// The process around a companion program (zantrix-nec, zantrix-sweep,
// zantrix-plot): the signals that end it, and what they leave behind.

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace zantrix {

// Sets up a companion before it opens anything:
// - SIGPIPE and SIGXFSZ are ignored, so that a closed pipe and a file-size
//   limit become failed writes that the companion reports (EPIPE, EFBIG)
//   with its own status;
// - SIGINT, SIGTERM and SIGHUP end the registered child process, remove
//   every temporary file and folder still registered, and then end the
//   companion by the same signal (a shell shows 130, 143 and 129). A signal
//   the process was started to ignore stays ignored.
void prepareCompanionProcess();

// Registers a temporary path (a file, or an empty folder once its files are
// gone) for the signal path to remove. Returns its slot, or -1 when the
// table of slots is full (the path is then not removed by a signal).
int registerTemporaryPath(const std::string& path, bool folder = false);
// The path of `slot` is no longer temporary (renamed into place, or already
// removed); -1 is ignored.
void forgetTemporaryPath(int slot);

// The child process the signal path ends (with SIGKILL, with the process
// group it leads, and waits for) before it removes the temporary paths; 0 for
// none.
void setRunningChild(pid_t child);

// Holds SIGINT, SIGTERM and SIGHUP in the calling thread while it lives:
// for steps that must not be cut in the middle (renaming a set of files).
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;  // the thread's signal mask before
};

}  // namespace zantrix
