// ZANTRIX: the console program. The whole analysis is driven by the answers
// typed at its prompts, and the report goes to OUTPUT in the current folder
// (or the file of --output); on a terminal a short summary of each analysis
// follows on the screen. The options (app/options.h) choose the arithmetic,
// the report file, or ask for the usage.

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "app/driver.h"
#include "app/options.h"
#include "app/process_setup.h"

int main(int argc, char** argv) {
    zantrix::prepareProcess();
    const zantrix::ProgramOptions options = zantrix::parseOptions(argc, argv);
    int status = 0;
    if (zantrix::answerStoppingOptions(options, std::cout, std::cerr, status)) return status;
    std::ios::sync_with_stdio(false);
    zantrix::RunSettings settings{std::cin, std::cout};
    settings.answersEchoLineEnd = isatty(STDIN_FILENO) != 0;
    // Prompts wait in the console's buffer when nobody can answer them (the
    // answers come from a file) and nobody watches them come (the console is
    // a file or a device such as /dev/null, not a terminal or a pipe, whose
    // reader may go away and should end the run at once).
    struct stat answers {
    }, shown{};
    settings.promptsWait =
        fstat(STDIN_FILENO, &answers) == 0 && S_ISREG(answers.st_mode) &&
        fstat(STDOUT_FILENO, &shown) == 0 &&
        (S_ISREG(shown.st_mode) || (S_ISCHR(shown.st_mode) && isatty(STDOUT_FILENO) == 0));
    settings.saveReportOnSignals = true;
    settings.arithmetic = options.arithmetic;
    settings.reportPath = options.reportPath;
    settings.consoleSummary = isatty(STDOUT_FILENO) != 0;
    settings.refusalEndsRun = isatty(STDIN_FILENO) == 0;
    settings.threads = options.threads;
    settings.memoryBytes = options.memoryMiB * 1024.0 * 1024.0;
    return zantrix::runProgram(settings);
}
