#include "app/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace zantrix {

namespace {

constexpr int kSavingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The report the signal path saves; set by the one live guard.
Report* volatile guardedReport = nullptr;
struct sigaction actionsBefore[3];

extern "C" void saveReportAndEnd(int sig) {
    Report* report = guardedReport;
    if (report != nullptr) report->flushFromSignal();
    // The signal is held while its handler runs: raised again under the
    // default action, it ends the process as soon as the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // open takes the lowest free number, which is fd itself.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

ReportSignalGuard::ReportSignalGuard(Report& report) {
    guardedReport = &report;
    struct sigaction action {};
    action.sa_handler = saveReportAndEnd;
    sigemptyset(&action.sa_mask);
    for (int sig : kSavingSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int k = 0; k < 3; ++k) {
        sigaction(kSavingSignals[k], nullptr, &actionsBefore[k]);
        // A signal the process was started to ignore (a job in the
        // background ignores SIGINT) stays ignored.
        if (actionsBefore[k].sa_handler != SIG_IGN) sigaction(kSavingSignals[k], &action, nullptr);
    }
}

ReportSignalGuard::~ReportSignalGuard() {
    for (int k = 0; k < 3; ++k) sigaction(kSavingSignals[k], &actionsBefore[k], nullptr);
    guardedReport = nullptr;
}

}  // namespace zantrix
