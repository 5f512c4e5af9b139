#pragma once
// The process around a run: the standard streams, the signals that end a run
// early, and the signal path that saves the report on the way out.

#include "core/records.h"

namespace zantrix {

// Makes the process safe for a run, before anything is opened:
// - a standard descriptor 0, 1 or 2 that is closed is opened on /dev/null,
//   so that OUTPUT, opened later, can never take its number (and receive the
//   console or the messages of the runtime);
// - SIGPIPE and SIGXFSZ are ignored, so that a console pipe whose reader has
//   gone and a file-size limit become failed writes that the run reports
//   (ConsoleLost, ReportWriteError) instead of ending it silently.
void prepareProcess();

// While it lives, SIGINT, SIGTERM and SIGHUP write the records `report`
// keeps (with write(2) alone, which is async-signal-safe) and then end the
// process by the same signal, with its default action. One guard at a time.
class ReportSignalGuard {
public:
    explicit ReportSignalGuard(Report& report);
    ~ReportSignalGuard();
    ReportSignalGuard(const ReportSignalGuard&) = delete;
    ReportSignalGuard& operator=(const ReportSignalGuard&) = delete;
};

}  // namespace zantrix
