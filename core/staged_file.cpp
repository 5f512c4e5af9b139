#include "core/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/companion_process.h"

namespace zantrix {

namespace {

// A new, empty file "BASE.SUFFIX-XXXXXX", created exclusively (a link
// already there makes the creation fail instead of being followed); its
// descriptor, or -1 with errno set.
int createTemporary(const std::string& base, const char* suffix, std::string& name) {
    std::string pattern = base + suffix + "-XXXXXX";
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    const int fd = mkstemp(chars.data());
    if (fd >= 0) name = chars.data();
    return fd;
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

StagedFile::StagedFile(std::string path) : path_(std::move(path)) {
    struct stat info {};
    if (lstat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        const int fd = open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) file_ = fdopen(fd, "wb");
        if (file_ == nullptr) {
            if (fd >= 0) ::close(fd);
            fail("cannot open " + path_);
            return;
        }
        created_ = direct_ = true;
        return;
    }
    int fd = -1;
    {
        // Created and registered for removal with no ending signal between.
        const EndingSignalsHeld held;
        fd = createTemporary(path_, ".partial", temporary_);
        if (fd >= 0) temporarySlot_ = registerTemporaryPath(temporary_);
    }
    if (fd < 0) {
        fail("cannot create " + path_);
        return;
    }
    created_ = true;
    // mkstemp makes the file private; the finished file gets the mode an
    // ordinary new file would have.
    const mode_t mask = umask(0);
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
    forgetTemporary();
}

void StagedFile::forgetTemporary() {
    if (!published_ && !temporary_.empty()) unlink(temporary_.c_str());
    forgetTemporaryPath(temporarySlot_);
    temporarySlot_ = -1;
    temporary_.clear();
}

void StagedFile::fail(const std::string& what) {
    if (!failed_) error_ = what + ": " + reason(errno);
    failed_ = true;
}

void StagedFile::write(std::string_view text) {
    if (file_ == nullptr || failed_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail("cannot write " + path_);
}

bool StagedFile::close() {
    if (file_ == nullptr) return false;
    if (std::fflush(file_) != 0) fail("cannot write " + path_);
    if (std::fclose(file_) != 0) fail("cannot write " + path_);
    file_ = nullptr;
    return !failed_;
}

bool StagedFile::publish() {
    if (direct_ && !failed_ && file_ == nullptr) return published_ = true;
    if (failed_ || file_ != nullptr || temporary_.empty()) return false;
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        fail("cannot rename the finished file to " + path_);
        return false;
    }
    published_ = true;
    forgetTemporary();
    return true;
}

bool publishTogether(const std::vector<StagedFile*>& given, std::string& error) {
    std::vector<StagedFile*> files;
    for (StagedFile* f : given) {
        if (f == nullptr) continue;
        if (!f->direct_) {
            files.push_back(f);
        } else if (!f->publish()) {
            error = f->error_.empty() ? "cannot publish " + f->path_ : f->error_;
            return false;
        }
    }
    for (StagedFile* f : files) {
        if (f->failed_ || f->file_ != nullptr || f->temporary_.empty() || f->published_) {
            error = f->error_.empty() ? "cannot publish " + f->path_ : f->error_;
            return false;
        }
    }
    const EndingSignalsHeld held;

    // The older files set aside: each renamed over a fresh temporary name of
    // its own, so that the new ones can take the final names and, when one
    // cannot, the older ones can be put back. A final name that holds
    // nothing yet has no aside name.
    struct Aside {
        std::string name;  // empty: nothing was there
    };
    std::vector<Aside> asides(files.size());
    size_t setAside = 0;
    size_t renamed = 0;
    int failure = 0;
    std::string failedPath;
    // Files put in place are replaced by (or, where nothing was there,
    // cleared for) their older files; the rest get theirs back. What cannot
    // be put back is named.
    auto restore = [&]() {
        std::string unrestored;
        for (size_t k = 0; k < setAside; ++k) {
            if (!asides[k].name.empty()) {
                if (std::rename(asides[k].name.c_str(), files[k]->path_.c_str()) != 0)
                    unrestored += "; the older " + files[k]->path_ + " is kept as " +
                                  asides[k].name + ": " + reason(errno);
            } else if (k < renamed) {
                unlink(files[k]->path_.c_str());
            }
        }
        // A new file renamed into place and taken away again has no
        // temporary name left.
        for (size_t k = 0; k < renamed; ++k) files[k]->temporary_.clear();
        return unrestored;
    };
    for (; setAside < files.size(); ++setAside) {
        StagedFile& f = *files[setAside];
        struct stat info {};
        if (lstat(f.path_.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            failure = errno;
            failedPath = f.path_;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            failure = EISDIR;
            failedPath = f.path_;
            break;
        }
        std::string name;
        const int fd = createTemporary(f.path_, ".older", name);
        if (fd < 0 || (::close(fd), std::rename(f.path_.c_str(), name.c_str()) != 0)) {
            failure = errno;
            failedPath = f.path_;
            if (fd >= 0) unlink(name.c_str());
            break;
        }
        asides[setAside].name = name;
    }
    if (failure == 0) {
        for (; renamed < files.size(); ++renamed) {
            StagedFile& f = *files[renamed];
            if (std::rename(f.temporary_.c_str(), f.path_.c_str()) != 0) {
                failure = errno;
                failedPath = f.path_;
                break;
            }
        }
    }
    if (failure != 0) {
        const std::string unrestored = restore();
        error = "cannot rename the finished file to " + failedPath + ": " + reason(failure) +
                (unrestored.empty() ? "; no file was replaced" : unrestored);
        for (StagedFile* f : files) {
            if (!f->failed_) f->error_ = error;
            f->failed_ = true;
        }
        return false;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        files[k]->published_ = true;
        // The temporary name is now the final file's: only the slot goes.
        files[k]->temporary_.clear();
        files[k]->forgetTemporary();
        if (!asides[k].name.empty()) unlink(asides[k].name.c_str());
    }
    return true;
}

BoundedRead readBoundedFile(const std::string& path, size_t limit, const std::string& what) {
    const std::string named = what.empty() ? path : what + " " + path;
    BoundedRead read;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        read.error = "cannot open " + named + ": " + reason(errno);
        return read;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        read.error = "cannot read " + named + ": it is a folder";
        return read;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            read.error = "cannot read " + named + ": " + reason(errno);
            ::close(fd);
            read.text.clear();
            return read;
        }
        if (got == 0) break;
        if (read.text.size() + static_cast<size_t>(got) > limit) {
            ::close(fd);
            read.text.clear();
            read.error = named + " is larger than " + std::to_string(limit) + " bytes";
            return read;
        }
        read.text.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    read.ok = true;
    return read;
}

bool standardOutputWritten(const char* program) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::cout.good() && !std::ferror(stdout)) return true;
    std::cerr << program << ": cannot write to standard output: "
              << (error != 0 ? reason(error) : std::string("a write failed")) << '\n';
    return false;
}

}  // namespace zantrix
