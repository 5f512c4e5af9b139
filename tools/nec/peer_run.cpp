/*
 * Finds the two external programs and runs them through the shell. runPeer and runProgramOn each
 * build a command line and pass it to runInFolder, which writes the input, runs the command, reads
 * back its output and console, and clears the folder. The find functions return an empty path when
 * no executable is found.
 */
#include "tools/nec/peer_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zantrix::nec {

namespace {

// A file that does not exist gives an empty string, so a program that wrote no report yields empty
// output.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Inside single quotes the shell takes every character literally except the quote itself, which
// has to be closed, escaped and reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH element stands for the current folder.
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

// Runs `command` in a fresh folder holding `input` as the file `inputName`,
// and collects `outputName` and the console.
PeerRun runInFolder(const std::string& inputName, const std::string& input,
                    const std::string& command, const std::string& outputName) {
    PeerRun run;
    std::string pattern = "/tmp/zantrix-nec-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards. On
    // failure the defaults go back: not run, status -1.
    if (mkdtemp(pattern.data()) == nullptr) return run;
    const std::string folder = pattern;
    {
        // The inner block closes the file, and so flushes it, before the command reads it.
        std::ofstream f(folder + "/" + inputName, std::ios::binary);
        f << input;
    }
    const int raw =
        std::system(("cd " + quoted(folder) + " && " + command + " > console.txt 2>&1").c_str());
    // -1 marks a shell that did not exit normally.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.ran = run.status == 0;
    run.output = readAll(folder + "/" + outputName);
    run.console = readAll(folder + "/console.txt");
    for (const std::string& name : {inputName, outputName, std::string("console.txt")})
        std::remove((folder + "/" + name).c_str());
    // rmdir removes only an empty folder, so a further file written by a command must be added to
    // the loop above.
    rmdir(folder.c_str());
    return run;
}

}  // namespace

PeerRun runPeer(const std::string& peer, const std::string& deck) {
    return runInFolder("deck.nec", deck, quoted(peer) + " -i deck.nec -o deck.out < /dev/null",
                       "deck.out");
}

std::string findProgram(const std::string& self) {
    const size_t slash = self.rfind('/');
    if (slash != std::string::npos) {
        const std::string beside = self.substr(0, slash + 1) + "zantrix";
        if (executable(beside)) return beside;
    }
    return findOnPath("zantrix");
}

PeerRun runProgramOn(const std::string& program, const std::string& answers,
                     const std::string& options) {
    std::string absolute = program;
    // runInFolder changes folder before the command starts, so a relative path must be made
    // absolute here: build/zantrix started from /home becomes /home/build/zantrix.
    if (!absolute.empty() && absolute[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) absolute = std::string(here) + "/" + absolute;
    }
    return runInFolder("answers.in", answers,
                       quoted(absolute) + (options.empty() ? "" : " " + options) + " < answers.in",
                       "OUTPUT");
}

}  // namespace zantrix::nec
