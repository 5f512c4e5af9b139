// ZANTRIX: the console program. It takes no arguments; the whole analysis is
// driven by the answers typed at its prompts, and the report goes to OUTPUT
// in the current folder.

#include <unistd.h>

#include <iostream>

#include "app/driver.h"
#include "app/process_setup.h"

int main() {
    zantrix::prepareProcess();
    std::ios::sync_with_stdio(false);
    zantrix::RunSettings settings{std::cin, std::cout};
    settings.answersEchoLineEnd = isatty(STDIN_FILENO) != 0;
    settings.saveReportOnSignals = true;
    return zantrix::runProgram(settings);
}
