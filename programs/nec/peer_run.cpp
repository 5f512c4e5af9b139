#include "programs/nec/peer_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/companion_process.h"
#include "core/staged_file.h"

namespace zantrix::nec {

namespace {

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (executable(candidate)) return candidate;
    }
    return "";
}

}  // namespace

std::string findPeer(const std::string& program) {
    if (!program.empty()) return executable(program) ? program : "";
    return findOnPath("nec2c");
}

namespace {

// The reports of the two programs are read whole, up to this size: a pattern
// of every degree in zenith and azimuth is a few megabytes.
constexpr size_t kMostReportBytes = 256u << 20;

std::string readReport(const std::string& path) {
    BoundedRead read = readBoundedFile(path, kMostReportBytes);
    return read.ok ? std::move(read.text) : std::string();
}

// The path as seen from any folder (the children run in their own).
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

// Runs the program `argv` in a fresh folder (in $TMPDIR, else /tmp) holding
// `input` as the file `inputName`, and collects
// `outputName` and the console. The child is stopped after `timeoutSeconds`
// and, through the signal path, when this process is ended; the folder is
// removed either way.
PeerRun runInFolder(const std::string& inputName, const std::string& input,
                    const std::vector<std::string>& argv, const std::string& outputName,
                    double timeoutSeconds) {
    PeerRun run;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
        "/zantrix-nec-XXXXXX";
    const std::vector<std::string> files{inputName, outputName, "console.txt"};
    std::vector<int> slots;
    {
        // Made and registered for removal with no ending signal between.
        const EndingSignalsHeld held;
        if (mkdtemp(pattern.data()) == nullptr) {
            run.console =
                std::string("cannot make a temporary folder: ") + std::strerror(errno) + "\n";
            return run;
        }
        slots.push_back(registerTemporaryPath(pattern, true));
        for (const std::string& name : files)
            slots.push_back(registerTemporaryPath(pattern + "/" + name));
    }
    const std::string folder = pattern;
    {
        std::ofstream f(folder + "/" + inputName, std::ios::binary);
        f << input;
        f.close();
        if (!f) run.console = "cannot write the input file " + inputName + "\n";
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    if (run.console.empty()) {
        // The child is registered before an ending signal can be taken.
        const EndingSignalsHeld held;
        child = fork();
        if (child == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
            // A process group of its own, so that stopping it stops what it
            // started as well.
            setpgid(0, 0);
            if (chdir(folder.c_str()) != 0) _exit(126);
            const int in = open("/dev/null", O_RDONLY);
            const int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || console < 0) _exit(126);
            dup2(in, 0);
            dup2(console, 1);
            dup2(console, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        if (child > 0) {
            setpgid(child, child);
            setRunningChild(child);
        }
    }
    if (child > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        int raw = 0;
        for (;;) {
            const pid_t done = waitpid(child, &raw, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(-child, SIGKILL);
                waitpid(child, &raw, 0);
                run.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        setRunningChild(0);
        run.status = !run.timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.ran = run.status == 0;
        run.output = readReport(folder + "/" + outputName);
        run.console = readReport(folder + "/console.txt");
    } else if (run.console.empty()) {
        run.console = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno) + "\n";
    }
    for (const std::string& name : files) unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
    for (int slot : slots) forgetTemporaryPath(slot);
    return run;
}

}  // namespace

PeerRun runPeer(const std::string& peer, const std::string& deck, double timeoutSeconds) {
    return runInFolder("deck.nec", deck, {absolutePath(peer), "-i", "deck.nec", "-o", "deck.out"},
                       "deck.out", timeoutSeconds);
}

}  // namespace zantrix::nec
