// The companions' file helpers: a set of staged files replaces the older
// set whole or not at all (also when a rename fails after others were made),
// a device at a final name is written in place and never replaced, input is
// read within a size limit, and outside text is shown with its control bytes
// escaped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/staged_file.h"
#include "core/visible_text.h"
#include "tests/companion_runs.h"

namespace zantrix {
namespace {

using testing::folderNames;
using testing::readWholeFile;
using testing::writeTextFile;

std::unique_ptr<StagedFile> closedFile(const std::string& path, const std::string& text) {
    auto f = std::make_unique<StagedFile>(path);
    f->write(text);
    EXPECT_TRUE(f->close()) << f->error();
    return f;
}

TEST(StagedFileSet, ReplacesTheOlderFilesOnlyWhenEveryNewOneTakesItsName) {
    // Which of three files fails to take its name, and how: the first, or
    // the last after the others were renamed into place.
    const struct {
        const char* what;
        int failing;       // index of the file whose publishing fails
        bool afterOthers;  // the failure comes in the rename itself
    } cases[] = {
        {"the first name is a folder", 0, false},
        {"the last name is a folder", 2, false},
        {"the last file's temporary name is gone by the rename", 2, true},
        {"the middle file's temporary name is gone by the rename", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = testing::makeWorkFolder();
        const std::string names[3] = {folder + "/a.csv", folder + "/a.s1p", folder + "/a.svg"};
        // a.csv and a.svg have older files; a.s1p has none.
        writeTextFile(names[0], "older csv");
        writeTextFile(names[2], "older svg");
        if (!c.afterOthers) {
            unlink(names[c.failing].c_str());
            ASSERT_EQ(mkdir(names[c.failing].c_str(), 0755), 0);
        }
        std::vector<std::unique_ptr<StagedFile>> files;
        for (const std::string& n : names) files.push_back(closedFile(n, "new " + n));
        if (c.afterOthers) {
            // Only the helper's own temporary file is taken away.
            const std::string mine = names[c.failing].substr(folder.size() + 1) + ".partial-";
            for (const std::string& n : folderNames(folder)) {
                if (n.rfind(mine, 0) == 0) {
                    ASSERT_EQ(unlink((folder + "/" + n).c_str()), 0);
                }
            }
        }
        std::string error;
        EXPECT_FALSE(publishTogether({files[0].get(), files[1].get(), files[2].get()}, error));
        EXPECT_NE(error.find(names[c.failing]), std::string::npos) << error;
        EXPECT_NE(error.find("no file was replaced"), std::string::npos) << error;
        files.clear();
        if (c.failing != 0) {
            EXPECT_EQ(readWholeFile(names[0]), "older csv");
        }
        if (c.failing != 2) {
            EXPECT_EQ(readWholeFile(names[2]), "older svg");
        }
        if (c.failing != 1) {
            EXPECT_FALSE(testing::isRegularFile(names[1])) << "a new s1p was left";
        }
        EXPECT_EQ(testing::leftovers(folder), std::vector<std::string>{});
        testing::removeTestFolder(folder);
    }
}

TEST(StagedFileSet, APublishedSetReplacesLinksAndOlderFilesAndLeavesNothingElse) {
    const std::string folder = testing::makeWorkFolder();
    writeTextFile(folder + "/victim", "keep");
    ASSERT_EQ(symlink("victim", (folder + "/a.csv").c_str()), 0);
    writeTextFile(folder + "/a.svg", "older");
    auto csv = closedFile(folder + "/a.csv", "new csv");
    auto svg = closedFile(folder + "/a.svg", "new svg");
    std::string error;
    ASSERT_TRUE(publishTogether({csv.get(), nullptr, svg.get()}, error)) << error;
    EXPECT_EQ(readWholeFile(folder + "/victim"), "keep");
    EXPECT_TRUE(testing::isRegularFile(folder + "/a.csv"));
    EXPECT_EQ(readWholeFile(folder + "/a.csv"), "new csv");
    EXPECT_EQ(readWholeFile(folder + "/a.svg"), "new svg");
    csv.reset();
    svg.reset();
    EXPECT_EQ(folderNames(folder), (std::set<std::string>{"a.csv", "a.svg", "victim"}));
    testing::removeTestFolder(folder);
}

TEST(StagedFileSet, ADeviceIsWrittenInPlaceAndNeverReplaced) {
    const std::string folder = testing::makeWorkFolder();
    const std::string device = testing::fullDevice(folder);
    StagedFile full(device);
    full.write(std::string(100000, 'x'));
    EXPECT_FALSE(full.close());
    EXPECT_NE(full.error().find("No space left on device"), std::string::npos) << full.error();
    EXPECT_TRUE(testing::isCharacterDevice(device));
    StagedFile null("/dev/null");
    null.write("text");
    ASSERT_TRUE(null.close()) << null.error();
    std::string error;
    EXPECT_TRUE(publishTogether({&null}, error)) << error;
    EXPECT_TRUE(testing::isCharacterDevice("/dev/null"));
    EXPECT_EQ(testing::leftovers(folder), std::vector<std::string>{});
    testing::removeTestFolder(folder);
}

TEST(BoundedInput, ReadsUpToTheLimitAndRefusesMore) {
    const std::string folder = testing::makeWorkFolder();
    writeTextFile(folder + "/ten", "0123456789");
    const struct {
        const char* what;
        std::string path;
        size_t limit;
        bool ok;
        std::string says;
    } cases[] = {
        {"a file of the limit's size", folder + "/ten", 10, true, ""},
        {"a file one byte over", folder + "/ten", 9, false,
         "the deck " + folder + "/ten is larger than 9 bytes"},
        {"an endless device", "/dev/zero", 1 << 20, false, "is larger than 1048576 bytes"},
        {"a folder", folder, 100, false, "it is a folder"},
        {"a missing file", folder + "/absent", 100, false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoundedRead read = readBoundedFile(c.path, c.limit, "the deck");
        EXPECT_EQ(read.ok, c.ok) << read.error;
        if (c.ok) {
            EXPECT_EQ(read.text, "0123456789");
        } else {
            EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
        }
    }
    testing::removeTestFolder(folder);
}

TEST(VisibleText, ControlBytesAndBackslashesAreEscaped) {
    EXPECT_EQ(visibleText("plain name.in"), "plain name.in");
    EXPECT_EQ(visibleText(std::string("a\nb\r\0c\x7f", 7)), "a\\x0ab\\x0d\\x00c\\x7f");
    EXPECT_EQ(visibleText("back\\slash"), "back\\\\slash");
    EXPECT_EQ(visibleText("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");  // UTF-8 letters stay
}

}  // namespace
}  // namespace zantrix
