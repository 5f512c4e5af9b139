#pragma once
// An output file written under a temporary name beside its final one and
// renamed only when it is complete, so that a sweep that fails or is
// refused leaves no file that looks finished (and an older file of the
// same name untouched).

#include <cstdio>
#include <string>

namespace zantrix::sweep {

class StagedFile {
public:
    // Creates the temporary file "PATH.partial-XXXXXX". ok() tells whether
    // that worked; error() says why not.
    explicit StagedFile(std::string path);
    ~StagedFile();  // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    void write(const std::string& text);
    // Flushes and closes the file; false (with error() set) when any write
    // failed.
    bool close();
    // Gives the closed file its final name; false (with error() set) when
    // the rename fails.
    bool publish();

private:
    void fail(const std::string& what);

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool committed_ = false;
    std::string error_;
};

}  // namespace zantrix::sweep
