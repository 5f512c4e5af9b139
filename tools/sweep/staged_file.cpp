/*
 * Collects the text in a uniquely named temporary file and gives it the final name at the end. The
 * calls go in the order construct, write, close, publish; publish refuses while the file is open
 * or after a failure. The first failure sticks: later writes do nothing and its message is kept.
 */
#include "tools/sweep/staged_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zantrix::sweep {

StagedFile::StagedFile(std::string path) : path_(std::move(path)) {
    std::string pattern = path_ + ".partial-XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        fail("cannot create " + path_);
        return;
    }
    temporary_ = name.data();
    // mkstemp makes the file private; the finished file gets the mode an
    // ordinary new file would have.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        fail("cannot create " + path_);
    }
}

StagedFile::~StagedFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

void StagedFile::fail(const std::string& what) {
    if (!failed_) error_ = what + ": " + std::strerror(errno);
    failed_ = true;
}

void StagedFile::write(const std::string& text) {
    if (file_ == nullptr || failed_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail("cannot write " + path_);
}

bool StagedFile::close() {
    if (file_ == nullptr) return false;
    if (std::fflush(file_) != 0) fail("cannot write " + path_);
    if (std::fclose(file_) != 0) fail("cannot write " + path_);
    // Cleared even if fclose failed, as the destructor must not close the stream again.
    file_ = nullptr;
    return !failed_;
}

bool StagedFile::publish() {
    if (failed_ || file_ != nullptr || temporary_.empty()) return false;
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        fail("cannot rename the finished file to " + path_);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace zantrix::sweep
