// zantrix-plot under hostile situations, one row each: the page or the
// summary on a full device, links planted at a picture's name and at the
// page's, a file-size limit, a signal while the report is still arriving,
// a wire end printed as asterisks. A row says how the run ends, what stderr
// says and what the folder holds afterwards: the older files as they were
// unless the run succeeded, a device still a device, and never an
// unfinished file.

#include <gtest/gtest.h>

#include "tests/companion_runs.h"

namespace zantrix::testing {
namespace {

#ifdef ZANTRIX_PLOT_BINARY

const std::string kOlder = "older file\n";

struct PlotSituation {
    const char* name;
    CompanionSetup setup;
    std::function<void(const std::string& folder)> prepare;  // before the run
    bool exits;  // true: exits with `status`; false: ended by signal `status`
    int status;
    std::vector<std::string> errSays;
    std::vector<std::string> olderKept = {};  // files that must be as they were
    std::function<void(const std::string& folder)> check = nullptr;
};

std::string goldenReport() {
    return readWholeFile(std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/dipole.OUTPUT");
}

void plantLink(const std::string& folder, const std::string& name) {
    writeTextFile(folder + "/victim", kOlder);
    ASSERT_EQ(symlink("victim", (folder + "/" + name).c_str()), 0);
}

std::vector<PlotSituation> plotSituations(std::string& device) {
    std::vector<PlotSituation> all;
    {
        PlotSituation s{"the page on a full device",
                        {},
                        nullptr,
                        true,
                        2,
                        {"cannot write", "No space left on device"}};
        s.prepare = [&device](const std::string& folder) { device = fullDevice(folder); };
        s.check = [&device](const std::string&) {
            EXPECT_TRUE(isCharacterDevice(device)) << device << " is no longer the device";
        };
        all.push_back(s);
    }
    {
        PlotSituation s{"the summary on a full device",
                        {},
                        nullptr,
                        true,
                        2,
                        {"cannot write to standard output", "No space left on device"}};
        s.setup.args = {"OUTPUT"};
        s.setup.stdoutToFullDevice = true;
        all.push_back(s);
    }
    {
        PlotSituation s{"the summary to a pipe whose reader has gone",     {}, nullptr, true, 2,
                        {"cannot write to standard output", "Broken pipe"}};
        s.setup.args = {"OUTPUT"};
        s.setup.stdoutToClosedPipe = true;
        all.push_back(s);
    }
    {
        PlotSituation s{"the help on a full device",        {}, nullptr, true, 2,
                        {"cannot write to standard output"}};
        s.setup.args = {"--help"};
        s.setup.stdoutToFullDevice = true;
        all.push_back(s);
    }
    {
        // /dev/stdout is a link, but to where the output is meant to go:
        // written through, never replaced.
        PlotSituation s{"the page to /dev/stdout", {}, nullptr, true, 0, {}};
        s.setup.args = {"OUTPUT", "--html", "/dev/stdout"};
        s.check = [](const std::string& folder) {
            EXPECT_EQ(readWholeFile(folder + "/out.txt").rfind("<!DOCTYPE html>", 0), 0u);
            EXPECT_TRUE(isLink("/dev/stdout"));
        };
        all.push_back(s);
    }
    {
        PlotSituation s{"a link planted at a picture's name", {}, nullptr, true, 0, {}, {"victim"}};
        s.setup.args = {"OUTPUT"};
        s.prepare = [](const std::string& folder) { plantLink(folder, "pattern-1.svg"); };
        s.check = [](const std::string& folder) {
            EXPECT_TRUE(isRegularFile(folder + "/pattern-1.svg"));
        };
        all.push_back(s);
    }
    {
        PlotSituation s{"a link planted at the page's name", {}, nullptr, true, 0, {}, {"victim"}};
        s.setup.args = {"OUTPUT", "--html", "page.html"};
        s.prepare = [](const std::string& folder) { plantLink(folder, "page.html"); };
        s.check = [](const std::string& folder) {
            EXPECT_TRUE(isRegularFile(folder + "/page.html"));
        };
        all.push_back(s);
    }
    {
        PlotSituation s{"a file-size limit",           {}, nullptr, true, 2, {"File too large"},
                        {"page.html", "pattern-1.svg"}};
        s.setup.args = {"OUTPUT", "--html", "page.html", "-o", "pattern"};
        s.setup.fileSizeLimit = 8192;
        s.prepare = [](const std::string& folder) {
            writeTextFile(folder + "/page.html", kOlder);
            writeTextFile(folder + "/pattern-1.svg", kOlder);
        };
        all.push_back(s);
    }
    {
        // The report arrives through a named pipe, cut after its current
        // table: the pictures of the table are staged, the run waits for
        // the rest, and SIGTERM ends it.
        PlotSituation s{"SIGTERM while the report is still arriving",
                        {},
                        nullptr,
                        false,
                        SIGTERM,
                        {},
                        {"structure-1.svg"}};
        s.setup.args = {"report.fifo"};
        s.setup.signal = SIGTERM;
        s.prepare = [](const std::string& folder) {
            writeTextFile(folder + "/structure-1.svg", kOlder);
            ASSERT_EQ(mkfifo((folder + "/report.fifo").c_str(), 0600), 0);
        };
        all.push_back(s);
    }
    {
        PlotSituation s{"a wire end printed as asterisks",
                        {},
                        nullptr,
                        true,
                        1,
                        {"line 7", "columns 59-69", "End One Coordinates", "not plotted"}};
        s.setup.args = {"starred.OUTPUT"};
        s.prepare = [](const std::string& folder) {
            std::string report = goldenReport();
            const std::string end = "   -.250000\r\n";
            const size_t at = report.find(end);
            ASSERT_NE(at, std::string::npos);
            report.replace(at, end.size() - 2, std::string(11, '*'));
            writeTextFile(folder + "/starred.OUTPUT", report);
        };
        all.push_back(s);
    }
    return all;
}

TEST(PlotHostileSituations, EachEndsAsItShouldAndLeavesNoUnfinishedFile) {
    signal(SIGPIPE, SIG_IGN);  // the pipe row writes to a reader that may be gone
    const std::string report = goldenReport();
    const size_t cut = report.find("*** Antenna Pattern Data ***");
    ASSERT_NE(cut, std::string::npos);
    std::string device;
    int pipeWriter = -1;
    for (PlotSituation& s : plotSituations(device)) {
        SCOPED_TRACE(s.name);
        const std::string folder = makeWorkFolder();
        writeTextFile(folder + "/OUTPUT", report);
        if (s.prepare) s.prepare(folder);
        if (!device.empty() && s.setup.args.empty()) s.setup.args = {"OUTPUT", "--html", device};
        if (s.setup.args.at(0) == "report.fifo") {
            s.setup.whileRunning = [&] {
                // Opened once the plot has opened it to read (a plot that
                // never does leaves the row failing, not hanging).
                for (int i = 0; i < 1000 && pipeWriter < 0; ++i) {
                    pipeWriter = open((folder + "/report.fifo").c_str(), O_WRONLY | O_NONBLOCK);
                    if (pipeWriter < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                ASSERT_GE(pipeWriter, 0);
                fcntl(pipeWriter, F_SETFL, 0);
                ASSERT_EQ(write(pipeWriter, report.data(), cut), static_cast<ssize_t>(cut));
            };
            s.setup.whenToSignal = [&folder] { return !leftovers(folder).empty(); };
        }
        const CompanionRun run = runCompanion(ZANTRIX_PLOT_BINARY, folder, s.setup);
        if (pipeWriter >= 0) close(pipeWriter);
        pipeWriter = -1;
        expectEnding(run, s.exits, s.status, s.errSays, folder, s.olderKept, kOlder);
        if (s.check) s.check(folder);
        device.clear();
        removeTestFolder(folder);
    }
}

#endif

}  // namespace
}  // namespace zantrix::testing
