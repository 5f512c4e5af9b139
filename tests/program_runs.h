#pragma once
// Whole runs of the program on a typed answer script, in a folder of their
// own (the program writes OUTPUT where it runs, and tests run in parallel).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "tests/test_support.h"

namespace zantrix::testing {

struct ProgramRun {
    int status = -1;
    std::string console;
    std::string report;  // OUTPUT as written, CR LF included
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh, empty working folder under the system's temporary folder.
inline std::string makeWorkFolder() {
    std::string pattern = "/tmp/zantrix-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

// Runs the driver in this process with the answers as standard input, a
// stopped clock and the report in a fresh folder, after `adjust` has set
// what else the run takes (the arithmetic, the summary of a terminal, the
// memory of the precise arithmetic).
inline ProgramRun runInProcessWith(const std::string& answers,
                                   const std::function<void(RunSettings&)>& adjust) {
    const std::string folder = makeWorkFolder();
    std::istringstream in(answers);
    std::ostringstream console;
    RunSettings settings{in, console};
    settings.reportPath = folder + "/OUTPUT";
    settings.clock = fixedClock();
    adjust(settings);
    ProgramRun run;
    run.status = runProgram(settings);
    run.console = console.str();
    run.report = readWholeFile(folder + "/OUTPUT");
    std::remove((folder + "/OUTPUT").c_str());
    rmdir(folder.c_str());
    return run;
}

// Runs the driver in this process with the answers as standard input and a
// stopped clock.
inline ProgramRun runInProcess(const std::string& answers, Clock clock = fixedClock(),
                               Arithmetic arithmetic = Arithmetic::Default) {
    return runInProcessWith(answers, [&](RunSettings& settings) {
        settings.clock = std::move(clock);
        settings.arithmetic = arithmetic;
    });
}

#ifdef ZANTRIX_BINARY
// Runs the built program as a child process in its own folder, answers
// piped from a file; the report is read from reportName in that folder.
inline ProgramRun runBinary(const std::string& answers, const std::string& options = "",
                            const std::string& reportName = "OUTPUT") {
    const std::string folder = makeWorkFolder();
    {
        std::ofstream f(folder + "/answers.in", std::ios::binary);
        f << answers;
    }
    const std::string command = "cd '" + folder + "' && '" + ZANTRIX_BINARY + "' " + options +
                                " < answers.in > console.txt 2>&1";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.console = readWholeFile(folder + "/console.txt");
    run.report = readWholeFile(folder + "/" + reportName);
    return run;
}
#endif

// The answer script of an example file of the repository.
inline std::string exampleAnswers(const std::string& name) {
    return readWholeFile(std::string(ZANTRIX_SOURCE_DIR) + "/examples/" + name);
}

}  // namespace zantrix::testing
