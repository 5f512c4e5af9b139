// zantrix-nec: NEC-2 card decks to answer files and back, and both programs
// on one structure side by side.
//
//     zantrix-nec import DECK [--written] [-o ANSWERS]
//     zantrix-nec export ANSWERS [-o DECK]
//     zantrix-nec check ANSWERS [--written] [--timeout SECONDS]
//     zantrix-nec run DECK [-o REPORT] [--refine K] [--converge]
//
// Exit status: 0 when done; 1 when the input is refused (nothing is
// written), or in check when a run did not finish in its time; 2 for a wrong
// command line, a file that cannot be read or written, or standard output
// that cannot be written. SIGINT, SIGTERM and SIGHUP stop nec2c or the
// program in check, remove the temporary files and end zantrix-nec by the
// same signal.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/companion_process.h"
#include "core/staged_file.h"
#include "programs/nec/commands.h"
#include "programs/nec/deck_run.h"

namespace {

constexpr const char* program = "zantrix-nec";

// Takes the stream as a parameter because the same text serves two cases: standard output when
// help is asked for, standard error when the command line is refused. The default time limit is
// printed from its constant, so the help follows a change of that value.
void printUsage(std::ostream& out) {
    out << "usage: " << program << " import DECK [--written] [-o ANSWERS]\n"
        << "                                       a NEC-2 deck to an answer file; --written\n"
        << "                                       fits it to the written capacities\n"
        << "       " << program << " export ANSWERS [-o DECK]   an answer file to a NEC-2 deck\n"
        << "       " << program << " check ANSWERS [--written] [--timeout SECONDS]\n"
        << "                                         the program and nec2c side by side\n"
        << "       " << program << " run DECK [-o REPORT] [--refine K] [--converge]\n"
        << "                                       every run of a NEC-2 deck analysed\n"
        << "  run analyses each run of the deck (each XQ or RP, its FR sweep, runs after\n"
        << "  NX) in the precise arithmetic and prints, for each run and frequency, each\n"
        << "  source's tag and segment, its impedance and the maximum gain with its\n"
        << "  direction. The program's report of every run goes to REPORT (default: the\n"
        << "  deck's name with .out for its extension, in the working folder).\n"
        << "  --refine K multiplies every wire's segments by K (1 to 16), the feeds kept\n"
        << "  on their points; --converge repeats each run at 2 and 4 times the segments\n"
        << "  and prints the change of the input impedance.\n"
        << "  import and export: without -o the result goes to standard output. Notes go\n"
        << "  to standard error.\n"
        << "  check runs the program's precise arithmetic (zantrix --precise); --written\n"
        << "  runs the written one (zantrix alone).\n"
        << "  --timeout: how long each run of nec2c may take (default "
        << zantrix::nec::kDefaultTimeoutSeconds << " s).\n";
}

// Returns the status 2 itself, so a caller in main can report the problem and leave in one
// statement.
int usage(const std::string& problem) {
    std::cerr << program << ": " << problem << '\n';
    printUsage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the arguments are looked at, so it is done before any command can start a
    // child.
    zantrix::prepareCompanionProcess();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Tested before the count of arguments, since help stands alone without a file. Only the first
    // argument is looked at: a later -h is taken as the file or as an unexpected argument.
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        printUsage(std::cout);
        return zantrix::standardOutputWritten(program) ? 0 : 2;
    }
    if (args.size() < 2) return usage("a command and a file are needed");
    // The file is whatever stands second, so options must follow it. In "import -o X" the file
    // would be "-o" and X would then be refused as unexpected.
    const std::string command = args[0], input = args[1];
    // This command has settings and options of its own and returns from within the block; the
    // parsing further down serves the other three.
    if (command == "run") {
        zantrix::nec::RunSettings run;
        run.deckPath = input;
        for (size_t i = 2; i < args.size(); ++i) {
            // An option that needs a value is matched only when one follows. A trailing --refine
            // falls through to the last branch and is refused as unexpected.
            if (args[i] == "--refine" && i + 1 < args.size()) {
                const std::string& text = args[++i];
                char* end = nullptr;
                const long k = std::strtol(text.c_str(), &end, 10);
                // The number must fill the argument: for "4x" strtol stops at the x. Empty text
                // needs its own test, because there the end pointer already stands on the
                // terminator. A value too large for a long comes back as the largest long and
                // fails the range test.
                if (text.empty() || *end != '\0' || k < 1 || k > 16)
                    return usage("--refine \"" + text + "\" is not a whole number from 1 to 16");
                run.refine = static_cast<int>(k);
            } else if (args[i] == "-o" && i + 1 < args.size()) {
                run.reportPath = args[++i];
                if (run.reportPath.empty()) return usage("the report path is empty");
            } else if (args[i] == "--converge") {
                run.converge = true;
            } else {
                return usage("unexpected argument \"" + args[i] + "\"");
            }
        }
        const int status = zantrix::nec::runDeck(run, std::cout, std::cerr);
        // A failed write to standard output overrides the status of the command, even when that
        // status already tells of a refusal.
        if (!zantrix::standardOutputWritten(program)) return zantrix::nec::kFileFault;
        return status;
    }
    std::string outputPath;
    zantrix::nec::CommandSettings settings;
    // Remembers that an arithmetic was named, so that a contradiction can be told from a first
    // choice: --written twice passes, --written with --precise is refused in either order.
    bool arithmeticGiven = false;
    double timeoutSeconds = zantrix::nec::kDefaultTimeoutSeconds;
    for (size_t i = 2; i < args.size(); ++i) {
        // Options are tied to their commands here, so -o after check ends as an unexpected
        // argument. The command name itself is checked only after this loop.
        if (args[i] == "-o" && i + 1 < args.size() && command != "check") {
            outputPath = args[++i];
        } else if ((command == "check" && args[i] == "--precise") ||
                   ((command == "check" || command == "import") && args[i] == "--written")) {
            const bool written = args[i] == "--written";
            if (arithmeticGiven && written != settings.written)
                return usage("--written and --precise both given");
            settings.written = written;
            arithmeticGiven = true;
        } else if (args[i] == "--timeout" && i + 1 < args.size() && command == "check") {
            const std::string& text = args[++i];
            char* end = nullptr;
            timeoutSeconds = std::strtod(text.c_str(), &end);
            // The comparisons are negated so that a NaN, which strtod accepts as text, fails them
            // too. Zero is refused, 1e6 itself is allowed and an infinity is over the limit.
            if (text.empty() || *end != '\0' || !(timeoutSeconds > 0.0) || !(timeoutSeconds <= 1e6))
                return usage("--timeout \"" + text + "\" is not a number of seconds from 0 to 1e6");
        } else {
            return usage("unexpected argument \"" + args[i] + "\"");
        }
    }
    settings.inputPath = input;
    settings.outputPath = outputPath;
    settings.timeoutSeconds = timeoutSeconds;
    int status = 0;
    if (command == "import") {
        status = zantrix::nec::runImport(settings, std::cout, std::cerr);
    } else if (command == "export") {
        status = zantrix::nec::runExport(settings, std::cout, std::cerr);
    } else if (command == "check") {
        status = zantrix::nec::runCheck(settings, std::cout, std::cerr);
    } else {
        return usage("unknown command \"" + command + "\"");
    }
    if (!zantrix::standardOutputWritten(program)) return zantrix::nec::kFileFault;
    return status;
}
