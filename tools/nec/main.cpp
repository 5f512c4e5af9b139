// zantrix-nec: NEC-2 card decks to answer files and back, and both programs
// on one structure side by side.
//
//     zantrix-nec import DECK [--written] [-o ANSWERS]
//     zantrix-nec export ANSWERS [-o DECK]
//     zantrix-nec check ANSWERS
//
// Exit status: 0 when done; 1 when the input is refused (nothing is
// written); 2 for a wrong command line or a file that cannot be read or
// written.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/nec/commands.h"

namespace {

constexpr const char* program = "zantrix-nec";

void printUsage(std::ostream& out) {
    out << "usage: " << program << " import DECK [--written] [-o ANSWERS]\n"
        << "                                       a NEC-2 deck to an answer file; --written\n"
        << "                                       fits it to the written capacities\n"
        << "       " << program << " export ANSWERS [-o DECK]   an answer file to a NEC-2 deck\n"
        << "       " << program
        << " check ANSWERS              the program and nec2c side by side\n"
        << "  Without -o the result goes to standard output; notes go to standard error.\n";
}

int usage(const std::string& problem) {
    std::cerr << program << ": " << problem << '\n';
    printUsage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        printUsage(std::cout);
        return 0;
    }
    if (args.size() < 2) return usage("a command and a file are needed");
    const std::string command = args[0], input = args[1];
    std::string outputPath;
    bool written = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && command != "check") {
            outputPath = args[++i];
        } else if (args[i] == "--written" && command == "import") {
            written = true;
        } else {
            return usage("unexpected argument \"" + args[i] + "\"");
        }
    }
    zantrix::nec::CommandSettings settings;
    settings.inputPath = input;
    settings.outputPath = outputPath;
    settings.selfPath = argv[0];
    settings.written = written;
    if (command == "import") return zantrix::nec::runImport(settings, std::cout, std::cerr);
    if (command == "export") return zantrix::nec::runExport(settings, std::cout, std::cerr);
    if (command == "check") return zantrix::nec::runCheck(settings, std::cout, std::cerr);
    return usage("unknown command \"" + command + "\"");
}
