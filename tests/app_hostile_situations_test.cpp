// The report file OUTPUT under hostile situations: a full device, a file-size
// limit, a console pipe closed by its reader, closed standard streams,
// signals while the program waits for an answer, endless and oversized
// answer lines, negative counts and answers whose fault must be named.
//
// Each situation is a row of one table, run on the built program as a child
// process in a folder of its own (or in this process where only the dialogue
// matters). A row says what the console must show, how the run must end and
// what OUTPUT must hold: always whole CR LF records from the banner on, and
// the records formed before the situation arose.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_runs.h"

namespace zantrix {
namespace {

const std::string kBanner = std::string(33, ' ') + "*** ZANTRIX ***\r\n";

// What is wrong with OUTPUT as a sequence of whole records that starts with
// the banner; empty when it is sound.
std::string recordFault(const std::string& report) {
    if (report.compare(0, kBanner.size(), kBanner) != 0)
        return "OUTPUT does not start with the banner";
    if (report.compare(report.size() - 2, 2, "\r\n") != 0) return "OUTPUT ends inside a record";
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\r' && (i + 1 == report.size() || report[i + 1] != '\n'))
            return "a CR without LF at byte " + std::to_string(i);
        if (report[i] == '\n' && report[i - 1] != '\r')
            return "an LF without CR at byte " + std::to_string(i);
    }
    return "";
}

#ifdef ZANTRIX_BINARY

// How the child's standard streams and limits are set up.
enum class ConsoleTo { File, Closed, PipeWithoutReader };
enum class AnswersFrom { File, DevZero, Pipe };

struct ChildSetup {
    AnswersFrom answersFrom = AnswersFrom::File;
    ConsoleTo consoleTo = ConsoleTo::File;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
};

struct ChildRun {
    bool exited = false;
    int status = -1;  // the exit status, or the signal that ended the child
    std::string console;
    std::string report;
    long peakKilobytes = 0;
};

// A child running the built program in `folder` with answers.in as its input.
class Child {
public:
    Child(const std::string& folder, const ChildSetup& setup) : folder_(folder) {
        int answersPipe[2] = {-1, -1};
        if (setup.answersFrom == AnswersFrom::Pipe && pipe(answersPipe) != 0) return;
        int consolePipe[2] = {-1, -1};
        if (setup.consoleTo == ConsoleTo::PipeWithoutReader) {
            if (pipe(consolePipe) != 0) return;
            // The reader gone before the child starts: closed only in the
            // parent after the fork, the child's first writes could reach
            // the pipe while the parent still held it open.
            close(consolePipe[0]);
        }
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            int in = -1;
            if (setup.answersFrom == AnswersFrom::File) in = open("answers.in", O_RDONLY);
            if (setup.answersFrom == AnswersFrom::DevZero) in = open("/dev/zero", O_RDONLY);
            if (setup.answersFrom == AnswersFrom::Pipe) in = answersPipe[0];
            dup2(in, 0);
            // Standard error first: once descriptor 1 is closed, the next
            // open would take its number.
            dup2(open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (setup.consoleTo == ConsoleTo::File) {
                dup2(open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            } else if (setup.consoleTo == ConsoleTo::PipeWithoutReader) {
                dup2(consolePipe[1], 1);
            } else {
                close(1);
            }
            for (int fd = 3; fd < 64; ++fd) close(fd);
            const rlimit files{setup.fileSizeLimit, setup.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &files);
            const rlimit space{setup.addressSpaceLimit, setup.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &space);
            execl(ZANTRIX_BINARY, ZANTRIX_BINARY, static_cast<char*>(nullptr));
            _exit(121);
        }
        if (answersPipe[0] >= 0) {
            close(answersPipe[0]);
            answersWrite_ = answersPipe[1];
        }
        if (consolePipe[1] >= 0) close(consolePipe[1]);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {  // a test that stopped early leaves no child behind
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (answersWrite_ >= 0) close(answersWrite_);
    }

    // Types answers into the input pipe, which stays open.
    void type(const std::string& text) {
        ASSERT_EQ(write(answersWrite_, text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }

    // Waits, at most a few seconds, until the console holds `text`.
    bool consoleShows(const std::string& text) const {
        for (int i = 0; i < 500; ++i) {
            if (testing::readWholeFile(folder_ + "/console.txt").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }

    ChildRun wait() {
        ChildRun run;
        if (answersWrite_ >= 0) close(answersWrite_);
        answersWrite_ = -1;
        int raw = 0;
        rusage usage{};
        if (pid_ > 0 && wait4(pid_, &raw, 0, &usage) == pid_) {
            run.exited = WIFEXITED(raw);
            run.status = run.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
            run.peakKilobytes = usage.ru_maxrss;
        }
        pid_ = -1;
        run.console = testing::readWholeFile(folder_ + "/console.txt");
        // OUTPUT may be a link to a device that never ends: only a regular
        // file is read.
        struct stat file {};
        if (lstat((folder_ + "/OUTPUT").c_str(), &file) == 0 && S_ISREG(file.st_mode))
            run.report = testing::readWholeFile(folder_ + "/OUTPUT");
        return run;
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
    int answersWrite_ = -1;
};

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A situation the program meets as a child process.
struct Situation {
    const char* name;
    std::string answers;
    ChildSetup setup;
    std::function<void(const std::string& folder)> prepare;  // before the run
    bool exits;  // true: exits with `status`; false: killed by signal `status`
    int status;
    std::vector<std::string> consoleShows;
    std::vector<std::string> reportHolds;  // records OUTPUT must hold
    size_t reportAtMost = SIZE_MAX;        // bytes
    bool reportIsTheBannerOnly = false;
};

const std::string kDipole = testing::exampleAnswers("dipole.in");
const std::string kChanges = testing::exampleAnswers("changes.in");

std::vector<Situation> situations() {
    std::vector<Situation> all;
    {
        Situation s{"OUTPUT on a full device",
                    kDipole,
                    {},
                    nullptr,
                    true,
                    kReportWriteStatus,
                    {"OUTPUT", "No space left on device"},
                    {}};
        s.prepare = [](const std::string& folder) {
            ASSERT_EQ(symlink("/dev/full", (folder + "/OUTPUT").c_str()), 0);
        };
        s.reportAtMost = 0;
        all.push_back(s);
    }
    {
        // A file-size limit of 1000 bytes stops the report inside a record:
        // OUTPUT keeps the whole records before it. (The console, a file
        // under the same limit, cannot show the message.)
        Situation s{"OUTPUT past the file-size limit",
                    kDipole,
                    {},
                    nullptr,
                    true,
                    kReportWriteStatus,
                    {},
                    {ListWrite().text("              Number of Wires: ").integer(1).records()[0]}};
        s.setup.fileSizeLimit = 1000;
        s.reportAtMost = 1000;
        all.push_back(s);
    }
    {
        Situation s{"console pipe without a reader",
                    kChanges,
                    {},
                    nullptr,
                    true,
                    kConsoleLostStatus,
                    {},
                    {}};
        s.setup.consoleTo = ConsoleTo::PipeWithoutReader;
        s.reportIsTheBannerOnly = true;
        all.push_back(s);
    }
    {
        // The console goes nowhere; OUTPUT must not be the descriptor the
        // console writes to.
        Situation s{"standard output closed",
                    kDipole,
                    {},
                    nullptr,
                    true,
                    0,
                    {},
                    {"          Impedance =     80.9421 +j     38.8121 ohms"}};
        s.setup.consoleTo = ConsoleTo::Closed;
        all.push_back(s);
    }
    {
        Situation s{"OUTPUT cannot be created",
                    kDipole,
                    {},
                    nullptr,
                    true,
                    kReportFileStatus,
                    {"cannot create the report file OUTPUT: Is a directory"},
                    {}};
        s.prepare = [](const std::string& folder) {
            ASSERT_EQ(mkdir((folder + "/OUTPUT").c_str(), 0755), 0);
        };
        all.push_back(s);
    }
    {
        Situation s{"an answer line of 133 characters",
                    std::string(133, '1') + "\n",
                    {},
                    nullptr,
                    true,
                    kRunErrorStatus,
                    {"  Error Code 1268", "longer than 132 characters"},
                    {}};
        s.reportIsTheBannerOnly = true;
        all.push_back(s);
    }
    {
        Situation s{"answers with CR-only line ends",
                    "1\r10\r0 0 -0.25\r0\r",
                    {},
                    nullptr,
                    true,
                    kRunErrorStatus,
                    {"carriage return"},
                    {}};
        s.reportIsTheBannerOnly = true;
        all.push_back(s);
    }
    {
        Situation s{"answers that begin with a byte-order mark",
                    "\xEF\xBB\xBF" + kDipole,
                    {},
                    nullptr,
                    true,
                    kRunErrorStatus,
                    {"byte-order mark"},
                    {}};
        s.reportIsTheBannerOnly = true;
        all.push_back(s);
    }
#ifndef __SANITIZE_ADDRESS__
    {
        // An endless line under a memory limit: the line is too long, which
        // is not the end of the input.
        Situation s{"endless line under a memory limit", "", {}, nullptr, true, kRunErrorStatus,
                    {"longer than 132 characters"},      {}};
        s.setup.answersFrom = AnswersFrom::DevZero;
        s.setup.addressSpaceLimit = rlim_t{256} << 20;
        s.reportIsTheBannerOnly = true;
        all.push_back(s);
    }
#endif
    return all;
}

TEST(HostileSituations, TheReportKeepsEveryWholeRecordAndTheRunSaysWhatHappened) {
    for (const Situation& s : situations()) {
        SCOPED_TRACE(s.name);
        const std::string folder = testing::makeWorkFolder();
        writeFile(folder + "/answers.in", s.answers);
        if (s.prepare) s.prepare(folder);
        Child child(folder, s.setup);
        const ChildRun run = child.wait();
        EXPECT_EQ(run.exited, s.exits) << "status " << run.status << "\n" << run.console;
        EXPECT_EQ(run.status, s.status) << run.console;
        for (const std::string& text : s.consoleShows)
            EXPECT_NE(run.console.find(text), std::string::npos) << text << "\n" << run.console;
        if (s.reportAtMost == 0 || s.status == kReportFileStatus) continue;
        EXPECT_EQ(recordFault(run.report), "");
        EXPECT_LE(run.report.size(), s.reportAtMost);
        for (const std::string& record : s.reportHolds)
            EXPECT_NE(run.report.find("\r\n" + record + "\r\n"), std::string::npos) << record;
        if (s.reportIsTheBannerOnly) {
            EXPECT_EQ(run.report, kBanner + "  \r\n");
        }
    }
}

// The program waits at the radius prompt of the dipole; OUTPUT then holds
// every record formed so far, and still does after the signal.
TEST(HostileSituations, SignalsAtAPromptLeaveTheRecordsFormedSoFar) {
    const std::string typed = "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n";
    const std::string lastEcho = "      End Two Connection :            0\r\n";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string folder = testing::makeWorkFolder();
        ChildSetup setup;
        setup.answersFrom = AnswersFrom::Pipe;
        Child child(folder, setup);
        child.type(typed);
        ASSERT_TRUE(child.consoleShows("Radius : "));
        const std::string waiting = testing::readWholeFile(folder + "/OUTPUT");
        child.signal(sig);
        const ChildRun run = child.wait();
        EXPECT_FALSE(run.exited);
        EXPECT_EQ(run.status, sig);
        EXPECT_EQ(run.report, waiting);
        EXPECT_EQ(recordFault(run.report), "");
        ASSERT_GE(run.report.size(), lastEcho.size());
        EXPECT_EQ(run.report.substr(run.report.size() - lastEcho.size()), lastEcho);
    }
}

// Answers that arrive together with the start of the next line, whose end
// is still to come: the program waits within a line, and OUTPUT holds every
// record formed so far then too, not only while it waits at a line start.
TEST(HostileSituations, OutputIsCompleteWhileTheProgramWaitsWithinALine) {
    const std::string lastEcho = "      End Two Connection :            0\r\n";
    const std::string folder = testing::makeWorkFolder();
    ChildSetup setup;
    setup.answersFrom = AnswersFrom::Pipe;
    Child child(folder, setup);
    child.type("1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.00");
    ASSERT_TRUE(child.consoleShows("Radius : "));
    bool complete = false;
    for (int i = 0; i < 500 && !complete; ++i) {
        const std::string report = testing::readWholeFile(folder + "/OUTPUT");
        complete = report.size() >= lastEcho.size() &&
                   report.compare(report.size() - lastEcho.size(), lastEcho.size(), lastEcho) == 0;
        if (!complete) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(complete) << testing::readWholeFile(folder + "/OUTPUT");
}

// A line of 64 MiB costs no more memory than a short one.
TEST(HostileSituations, AnOversizedLineIsNotStored) {
    const std::string folder = testing::makeWorkFolder();
    writeFile(folder + "/answers.in", "40000\n");
    const ChildRun shortLine = Child(folder, {}).wait();
    {
        // Written in pieces: the test itself never holds the line, so the
        // child, forked from it, starts as small as for the short line.
        std::ofstream f(folder + "/answers.in", std::ios::binary);
        const std::string piece(1u << 20, '7');
        for (int k = 0; k < 64; ++k) f << piece;
        f << '\n';
    }
    const ChildRun longLine = Child(folder, {}).wait();
    EXPECT_EQ(longLine.status, kRunErrorStatus);
    EXPECT_NE(longLine.console.find("longer than 132 characters"), std::string::npos);
    EXPECT_LT(longLine.peakKilobytes, shortLine.peakKilobytes + 8 * 1024);
}

#endif  // ZANTRIX_BINARY

// Situations of the dialogue alone: an answer that must be refused with the
// message that names its fault, the question asked again.
struct Refusal {
    const char* name;
    std::string answers;
    std::string refusal;      // the console line that must appear
    std::string notInReport;  // an echo that must not appear
};

const std::string kRun = "N\n299.8\n1\nA\n1\n5 1 0\nN\nN\n0\nN\nN\nN\n";
const std::string kWire = "10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\n";

const std::vector<Refusal> kRefusals = {
    {"negative wire count", "-32768\n1\n" + kWire + kRun, "  Refused: from 0 to 26 wires",
     "Number of Wires:       -32768"},
    {"negative excitation count",
     "1\n" + kWire + "N\n299.8\n1\nA\n-1\n1\n5 1 0\nN\nN\n0\nN\nN\nN\n",
     "  Refused: from 0 to 72 excitations", "Number of excitations: -1"},
    {"negative load count", "1\n" + kWire + "N\n299.8\n1\nA\n1\n5 1 0\nN\nN\n-1\n0\nN\nN\nN\n",
     "  Refused: from 0 to 72 loads", "Number of loads: -1"},
    {"wire shorter than single precision holds",
     "1\n10\n0 0 -1E-30\n0\n0 0 1E-30\n0 0 0.25\n0\n0.001\n" + kRun,
     "  Refused: wire 1 is too short for single precision", ""},
    {"radius below single precision", "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n1E-45\n0.001\n" + kRun,
     "  Refused: the radius 1E-45 is too small for single precision", ""},
};

TEST(HostileSituations, AnswersAreRefusedWithTheirFaultNamed) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        const testing::ProgramRun run = testing::runInProcess(r.answers);
        EXPECT_EQ(run.status, 0) << run.console;
        EXPECT_NE(run.console.find("\n" + r.refusal), std::string::npos) << run.console;
        if (!r.notInReport.empty()) {
            EXPECT_EQ(run.report.find(r.notInReport), std::string::npos);
        }
        EXPECT_EQ(recordFault(run.report), "");
    }
}

}  // namespace
}  // namespace zantrix
