#include "durable/safefile.h"
#include "storetest.h"

#include <istream>
#include <iterator>

namespace {

struct ReadCase {
    const char* what;
    std::string path; // "$ROOT" stands for the scratch root
    safefile::ReadResult result;
    bool called;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class ReadFile : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFile, SaysWhetherTheFileWasReadMissingOrCutShort) {
    root.write("/file", "first\nsecond");
    root.write("/dir/inside", "");
    bool called = false;
    std::string seen;
    safefile::ReadResult result = safefile::readFile(root.expand(GetParam().path), [&](std::istream& in) {
        called = true;
        seen.assign(std::istreambuf_iterator<char>(in), {});
    });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(called, GetParam().called);
    if (result == safefile::ReadResult::Read) {
        EXPECT_EQ(seen, "first\nsecond");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Safefile, ReadFile,
    ::testing::Values(ReadCase{"a regular file", "$ROOT/file", safefile::ReadResult::Read, true},
                      ReadCase{"no such file", "$ROOT/none", safefile::ReadResult::Missing, false},
                      ReadCase{"a directory", "$ROOT/dir", safefile::ReadResult::Missing, false},
                      ReadCase{"a path through a regular file", "$ROOT/file/x", safefile::ReadResult::Missing,
                               false},
                      // A regular file of the kernel's whose first read fails.
                      ReadCase{"a read error", "/proc/self/mem", safefile::ReadResult::Failed, true}));

} // namespace
