#pragma once
// How the companion programs write their files: each output under a
// temporary name created exclusively beside its final one, renamed into
// place only when it is complete, so that a run that fails, is refused or is
// stopped leaves no file that looks finished (and an older file of the same
// name untouched). A link planted at either name is never followed: the
// temporary name is created new, and the rename replaces the link itself.
// Only files these helpers created are ever removed. A final name that is a
// device, a pipe or a socket (/dev/null, a named pipe), or one of the
// process's own descriptors (/dev/stdout, /dev/fd/N), is written directly:
// it is never replaced.

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace zantrix {

class StagedFile {
public:
    // Creates the temporary file "PATH.partial-XXXXXX". ok() tells whether
    // that worked; error() says why not.
    explicit StagedFile(std::string path);
    ~StagedFile();  // removes the temporary file unless published
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return created_ && !failed_; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    void write(std::string_view text);
    // Flushes and closes the file; false (with error() set) when any write
    // failed.
    bool close();
    // Gives the closed file its final name; false (with error() set) when
    // the rename fails.
    bool publish();

private:
    friend bool publishTogether(const std::vector<StagedFile*>&, std::string&);
    void fail(const std::string& what);
    void forgetTemporary();

    std::string path_;
    std::string temporary_;
    bool created_ = false;
    bool direct_ = false;     // written in place: the final name is a device or a pipe
    int temporarySlot_ = -1;  // its entry among the paths a signal removes
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool published_ = false;
    std::string error_;
};

// A std::ostream that writes into a staged file, for writers that take a
// stream. The file's own state tells whether the writes went through.
class StagedFileStream : private std::streambuf, public std::ostream {
public:
    explicit StagedFileStream(StagedFile& file) : std::ostream(this), file_(file) {}

private:
    using Traits = std::streambuf::traits_type;
    std::streambuf::int_type overflow(std::streambuf::int_type c) override {
        if (c != Traits::eof()) {
            const char ch = Traits::to_char_type(c);
            file_.write(std::string_view(&ch, 1));
        }
        return file_.ok() ? Traits::not_eof(c) : Traits::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        file_.write(std::string_view(s, static_cast<size_t>(n)));
        return file_.ok() ? n : 0;
    }

    StagedFile& file_;
};

// Publishes closed staged files as one set: every final name takes its new
// file, or, when any rename fails, every final name keeps what it held
// before (the older files are set aside under temporary names first and
// put back). The signals that end a companion are held meanwhile. On a
// failure `error` names the file and the reason. Null entries are skipped.
bool publishTogether(const std::vector<StagedFile*>& files, std::string& error);

// An input file read whole when it holds at most `limit` bytes. A larger
// one (or an endless device) is refused after reading `limit` + 1 bytes, so
// memory stays bounded whatever the input.
// On failure error says why: "cannot open WHAT X: reason", "WHAT X is
// larger than N bytes", ...
struct BoundedRead : Outcome {
    std::string text;
};
// `what` names the file in the messages ("the answer file").
BoundedRead readBoundedFile(const std::string& path, size_t limit, const std::string& what = "");

// Flushes standard output. When anything written to it failed, says so on
// standard error as "PROGRAM: cannot write to standard output: REASON" and
// returns false.
bool standardOutputWritten(const char* program);

}  // namespace zantrix
