#include "core/companion_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zantrix {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary paths, each a copy made when it was registered, so that the
// signal path only reads them. A companion's temporaries are few at a time
// (three sweep files, the plot's pictures until they are published, the
// check's folder of five files); a plot of more pictures than slots keeps
// working, without removal by a signal for the rest.
constexpr int kSlots = 1024;
std::atomic<char*> slotPath[kSlots];
std::atomic<bool> slotFolder[kSlots];
std::atomic<pid_t> runningChild{0};
// The mark of a slot being filled in.
char claimed[1];

static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal path reads these without locks");

void removeAll(bool folders) {
    for (int k = 0; k < kSlots; ++k) {
        const char* path = slotPath[k].load();
        if (path == nullptr || path == claimed || slotFolder[k].load() != folders) continue;
        if (folders)
            rmdir(path);
        else
            unlink(path);
    }
}

extern "C" void endCompanion(int sig) {
    const pid_t child = runningChild.load();
    if (child > 0) {
        // The child leads a process group of its own: all of it is ended.
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    removeAll(false);
    removeAll(true);
    // The signal is held while its handler runs: raised again under the
    // default action, it ends the process as soon as the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void prepareCompanionProcess() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = endCompanion;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int sig : kEndingSignals) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
    }
}

int registerTemporaryPath(const std::string& path, bool folder) {
    char* copy = strdup(path.c_str());
    if (copy == nullptr) return -1;
    for (int k = 0; k < kSlots; ++k) {
        // The slot is claimed first, so that its kind is set before the
        // signal path can see its path.
        char* expected = nullptr;
        if (!slotPath[k].compare_exchange_strong(expected, claimed)) continue;
        slotFolder[k].store(folder);
        slotPath[k].store(copy);
        return k;
    }
    std::free(copy);
    return -1;
}

void forgetTemporaryPath(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    std::free(slotPath[slot].exchange(nullptr));
}

void setRunningChild(pid_t child) { runningChild.store(child); }

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndingSignals) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace zantrix
