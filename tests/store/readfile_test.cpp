/*
 * Runs safefile::readFile over a table of paths and checks the outcome, the error number and
 * whether the callback saw a stream. One test body lays out a regular file, a directory and a FIFO
 * under the scratch root, then reads the path of its case. The callback runs for Read and for
 * Failed, but not for Missing, so a caller may have taken in partial data when a read fails.
 */
#include "durable/readfile.h"
#include "storetest.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <sys/stat.h>

namespace {

struct ReadCase {
    const char* what;
    std::string path; // "$ROOT" stands for the scratch root
    safefile::ReadResult::Outcome outcome;
    int error; // the reason it carries out
    bool called;
};

// gtest finds this overload by the argument's type and prints the case's words instead of the
// struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class ReadFile : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFile, SaysWhetherTheFileWasReadMissingOrCutShortAndWhy) {
    root.write("/file", "first\nsecond");
    root.write("/dir/inside", "");
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test.
    mkfifo(root.at("/fifo").c_str(), 0600);
    bool called = false;
    std::string seen;
    safefile::ReadResult result = safefile::readFile(root.expand(GetParam().path), [&](std::istream& in) {
        called = true;
        seen.assign(std::istreambuf_iterator<char>(in), {});
    });
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.error, GetParam().error) << std::strerror(result.error);
    EXPECT_EQ(called, GetParam().called);
    // The content is compared for Read alone; after Failed, seen holds whatever came before the
    // error.
    if (result == safefile::ReadResult::Read) {
        EXPECT_EQ(seen, "first\nsecond");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Safefile, ReadFile,
    ::testing::Values(ReadCase{"a regular file", "$ROOT/file", safefile::ReadResult::Read, 0, true},
                      ReadCase{"no such file", "$ROOT/none", safefile::ReadResult::Missing, ENOENT, false},
                      ReadCase{"a directory", "$ROOT/dir", safefile::ReadResult::Missing, EISDIR, false},
                      ReadCase{"a path through a regular file", "$ROOT/file/x", safefile::ReadResult::Missing,
                               ENOTDIR, false},
                      ReadCase{"a FIFO, which is no regular file", "$ROOT/fifo",
                               safefile::ReadResult::Missing, 0, false},
                      // A regular file of the kernel's whose first read fails.
                      ReadCase{"a read error", "/proc/self/mem", safefile::ReadResult::Failed, EIO, true}));

} // namespace
