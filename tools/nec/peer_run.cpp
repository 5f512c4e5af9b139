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

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string findPeer(const std::string& program) {
    if (!program.empty()) return executable(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/nec2c";
        if (executable(candidate)) return candidate;
    }
    return "";
}

PeerRun runPeer(const std::string& peer, const std::string& deck) {
    PeerRun run;
    std::string pattern = "/tmp/zantrix-nec-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return run;
    const std::string folder = pattern;
    {
        std::ofstream f(folder + "/deck.nec", std::ios::binary);
        f << deck;
    }
    const std::string command = "cd " + quoted(folder) + " && " + quoted(peer) +
                                " -i deck.nec -o deck.out > console.txt 2>&1 < /dev/null";
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.ran = run.status == 0;
    run.output = readAll(folder + "/deck.out");
    run.console = readAll(folder + "/console.txt");
    for (const char* name : {"deck.nec", "deck.out", "console.txt"})
        std::remove((folder + "/" + name).c_str());
    rmdir(folder.c_str());
    return run;
}

}  // namespace zantrix::nec
