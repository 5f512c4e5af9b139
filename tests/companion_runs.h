#pragma once
// The companion programs run as child processes under hostile situations:
// standard output on a full device, a file-size or memory limit, a signal in
// the middle of the run, input from a pipe that is never finished.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_runs.h"

namespace zantrix::testing {

// A memory limit breaks the address-space reservations of AddressSanitizer:
// under it, the rows that limit memory run without the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
#else
constexpr bool kCanLimitMemory = true;
#endif

struct CompanionSetup {
    std::vector<std::string> args;    // after the program's name
    bool stdoutToFullDevice = false;  // else the file out.txt of the folder
    bool stdoutToClosedPipe = false;  // a pipe whose reader has gone
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t memoryLimit = RLIM_INFINITY;   // address space, bytes
    std::string pathPrefix;               // put before PATH, when given
    std::string temporaryFolder;          // TMPDIR, when given
    std::string stdinPath = "/dev/null";  // relative to the folder, or absolute
    int signal = 0;                       // sent once `whenToSignal` returns true
    std::function<bool()> whenToSignal;
    // Run in the parent once the child is started (to feed a named pipe).
    std::function<void()> whileRunning;
};

struct CompanionRun {
    bool exited = false;
    int status = -1;  // the exit status, or the signal that ended the child
    std::string out;
    std::string err;
};

// Runs `binary` in `folder` as set up; a child still running after a minute
// is killed (and the run shows SIGKILL).
inline CompanionRun runCompanion(const std::string& binary, const std::string& folder,
                                 const CompanionSetup& setup) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), setup.args.begin(), setup.args.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string path =
        setup.pathPrefix.empty() ? "" : setup.pathPrefix + ":" + std::getenv("PATH");
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int in = open(setup.stdinPath.c_str(), O_RDONLY);
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = setup.stdoutToFullDevice ? open("/dev/full", O_WRONLY)
                                           : open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int ends[2] = {-1, -1};
        if (setup.stdoutToClosedPipe && pipe(ends) == 0) {
            close(ends[0]);
            out = ends[1];
        }
        if (in < 0 || err < 0 || out < 0) _exit(121);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        const rlimit files{setup.fileSizeLimit, setup.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &files);
        const rlimit space{setup.memoryLimit, setup.memoryLimit};
        setrlimit(RLIMIT_AS, &space);
        if (!path.empty()) setenv("PATH", path.c_str(), 1);
        if (!setup.temporaryFolder.empty()) setenv("TMPDIR", setup.temporaryFolder.c_str(), 1);
        execv(args[0], args.data());
        _exit(122);
    }
    CompanionRun run;
    if (pid < 0) return run;
    if (setup.whileRunning) setup.whileRunning();
    const auto start = std::chrono::steady_clock::now();
    bool signalled = setup.signal == 0;
    int raw = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (!signalled && (!setup.whenToSignal || setup.whenToSignal())) {
            kill(pid, setup.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exited = WIFEXITED(raw);
    run.status = run.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
    run.out = readWholeFile(folder + "/out.txt");
    run.err = readWholeFile(folder + "/err.txt");
    return run;
}

// The names in a folder, without "." and "..".
inline std::set<std::string> folderNames(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// The names in a folder that mark an unfinished or set-aside file.
inline std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& n : folderNames(folder))
        if (n.find(".partial-") != std::string::npos || n.find(".older-") != std::string::npos)
            found.push_back(n);
    return found;
}

// The checks of every hostile row: how the run ended, what stderr says,
// that the older files hold `olderText` still and that no unfinished file
// is left in the folder.
inline void expectEnding(const CompanionRun& run, bool exits, int status,
                         const std::vector<std::string>& errSays, const std::string& folder,
                         const std::vector<std::string>& olderKept, const std::string& olderText) {
    EXPECT_EQ(run.exited, exits) << run.err;
    EXPECT_EQ(run.status, status) << run.err;
    for (const std::string& text : errSays)
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    for (const std::string& n : olderKept)
        EXPECT_EQ(readWholeFile(folder + "/" + n), olderText) << n << " was changed";
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
}

inline void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// True when the path is a symbolic link.
inline bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

inline bool isRegularFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Removes a test folder and what the runs left in it (one level deep).
inline void removeTestFolder(const std::string& folder) {
    for (const std::string& n : folderNames(folder)) {
        const std::string p = folder + "/" + n;
        struct stat info {};
        if (lstat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            for (const std::string& inner : folderNames(p)) unlink((p + "/" + inner).c_str());
            rmdir(p.c_str());
        } else {
            unlink(p.c_str());
        }
    }
    rmdir(folder.c_str());
}

// A device that refuses every write, as the file a companion is told to
// write: a private copy of /dev/full when the tests may make one (as root),
// else /dev/full itself (which a companion without root cannot remove).
inline std::string fullDevice(const std::string& folder) {
    const std::string copy = folder + "/full-device";
    if (mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return "/dev/full";
    // A folder on a file system mounted without devices cannot open it.
    const int fd = open(copy.c_str(), O_WRONLY);
    const bool full = fd >= 0 && write(fd, "x", 1) < 0 && errno == ENOSPC;
    if (fd >= 0) close(fd);
    if (full) return copy;
    unlink(copy.c_str());
    return "/dev/full";
}

inline bool isCharacterDevice(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// True when no process has this number, or only its zombie does (a
// grandchild left running would not be).
inline bool processGone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t paren = stat.rfind(')');
        if (stat.empty() || (paren != std::string::npos && stat.compare(paren, 3, ") Z") == 0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace zantrix::testing
