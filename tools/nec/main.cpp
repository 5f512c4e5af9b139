// zantrix-nec: NEC-2 card decks to answer files and back, and both programs
// on one structure side by side.
//
//     zantrix-nec import DECK [-o ANSWERS]
//     zantrix-nec export ANSWERS [-o DECK]
//     zantrix-nec check ANSWERS [--written]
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
    out << "usage: " << program << " import DECK [-o ANSWERS]   a NEC-2 deck to an answer file\n"
        << "       " << program << " export ANSWERS [-o DECK]   an answer file to a NEC-2 deck\n"
        << "       " << program
        << " check ANSWERS [--written]  the program and nec2c side by side\n"
        << "  Without -o the result goes to standard output; notes go to standard error.\n"
        << "  check runs the program's precise arithmetic (zantrix --precise); --written\n"
        << "  runs the written one (zantrix alone).\n";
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
    zantrix::nec::CommandSettings settings;
    bool arithmeticGiven = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && command != "check") {
            outputPath = args[++i];
        } else if (command == "check" && (args[i] == "--written" || args[i] == "--precise")) {
            const bool written = args[i] == "--written";
            if (arithmeticGiven && written != settings.written)
                return usage("--written and --precise both given");
            settings.written = written;
            arithmeticGiven = true;
        } else {
            return usage("unexpected argument \"" + args[i] + "\"");
        }
    }
    settings.inputPath = input;
    settings.outputPath = outputPath;
    settings.selfPath = argv[0];
    if (command == "import") return zantrix::nec::runImport(settings, std::cout, std::cerr);
    if (command == "export") return zantrix::nec::runExport(settings, std::cout, std::cerr);
    if (command == "check") return zantrix::nec::runCheck(settings, std::cout, std::cerr);
    return usage("unknown command \"" + command + "\"");
}
