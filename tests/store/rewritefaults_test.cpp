/*
 * Puts obstacles in the way of the store's tree rewrite and of the durable file helpers under it,
 * then checks that the target keeps its old bytes and that no temporary file stays behind. The
 * Faults tests drive either a whole store, through addItem and removeItem, or a single helper such
 * as replaceFile or Append. The obstacles are real ones of the file system: wrong file types,
 * symbolic links, locks, a size limit and /dev/full. TakeBackAppend runs a table of recorded
 * appends against takeBackAppend, which cuts a file back only if the record and the bytes agree.
 */
#include "durable/append.h"
#include "durable/fdwritebuf.h"
#include "durable/filebytes.h"
#include "durable/filestate.h"
#include "durable/renames.h"
#include "durable/replacement.h"
#include "durable/tempnames.h"
#include "scopedtempclock.h"
#include "storetest.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tree holds one folder F with the one item U; adding V to F must give afterAdd, where only
// ";" and V are new.
const std::string before = "[" + F + "]\nItems = " + U + "\n";
const std::string afterAdd = "[" + F + "]\nItems = " + U + ";" + V + "\n";

class Faults : public StoreTest {
protected:
    // V is an application the phone knows, so that an add of it is made.
    std::unique_ptr<MenuStore> storeAtF() {
        // The database is written before the store is opened, so that the store can find V in it.
        root.write(kInstalledDBPath, section(V, "Notes", 2));
        auto store = openStore();
        store->currentFolder = F;
        return store;
    }
    // The start of the log line for a failed open; the rest of the temporary name varies, so the
    // tests match only this prefix.
    std::string tempPrefix() const { return "Open " + root.at("/tmp/velmora_"); }
};

TEST_F(Faults, TemporaryFileCannotBeCreated) {
    root.write(kMenuTreePath, before);
    // With a regular file at /tmp, opening a path below it fails with ENOTDIR, which gives the
    // "Not a directory" expected further down.
    root.write("/tmp", "a regular file where the directory should be");
    auto store = storeAtF();
    EXPECT_FALSE(store->addItem(V));
    std::string log = takeLog();
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(log.rfind("Adding 1 items" + tempPrefix(), 0), 0u) << log;
    // ".temp failed.\n" is 14 characters long.
    EXPECT_EQ(log.substr(log.size() - 14), ".temp failed.\n") << log;
    // Both cuts are by length: the last 2 characters are the closing ".\n", and the first 14 are
    // "Adding 1 items", which the log writes without a line feed after it.
    EXPECT_EQ(store->lastError + "\n", log.substr(0, log.size() - 2).substr(14) + ": Not a directory.\n")
        << "the log line as it was, the error with the reason";
    EXPECT_EQ(tree(), before);
    // Removing goes through the same obstacle, so it must fail and leave the tree alone as well.
    EXPECT_FALSE(store->removeItem(0));
    EXPECT_EQ(tree(), before);
}

TEST_F(Faults, SquattedTemporaryNamesAreNeitherFollowedNorTruncated) {
    root.write(kMenuTreePath, before);
    root.write("/victim", "must stay");
    root.write("/tmp/.keep", "");
    // The first name the writer tries links to a file outside the folder; the second is another
    // writer's, held, as a living writer holds its temporary file (the leftover cleaner leaves those).
    const std::time_t second = 1199145600;
    // Temporary names are built from the second and a counter, so the clock is pinned to let the
    // test work out names 0 and 1 before the writer tries them.
    ScopedTempClock clock(second);
    const std::string linked = tempnames::tempName(second, 0), taken = tempnames::tempName(second, 1);
    ASSERT_EQ(symlink(root.at("/victim").c_str(), root.at("/tmp/" + linked).c_str()), 0);
    root.write("/tmp/" + taken, "someone else's");
    // A flock belongs to the open file description, so the lock held here conflicts with one tried
    // through another open, even within this process. It must stay held until the store is done.
    UniqueFd held(open(root.at("/tmp/" + taken).c_str(), O_RDONLY));
    ASSERT_EQ(flock(held.get(), LOCK_EX), 0);
    auto store = storeAtF();
    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    EXPECT_EQ(tree(), afterAdd);
    EXPECT_EQ(root.read("/victim"), "must stay");
    EXPECT_EQ(root.read("/tmp/" + taken), "someone else's");
    // list() sorts, which puts counter 0 before counter 1. The writer's own temporary file must be
    // gone, having become the tree.
    EXPECT_EQ(root.list("/tmp"), (std::vector<std::string>{".keep", linked, taken}))
        << "only the squatters remain";
}

TEST_F(Faults, FirstPassRunningOutOfSpaceLeavesTheTree) {
    std::string big = before;
    // Each round adds 84 bytes, 39 for the header line and 45 for the item line, so the tree comes
    // to about 168,000 bytes, ten times the limit set below.
    for (int i = 0; i < 2000; ++i)
        big += "[" + G + "]\nItems = " + W + "\n";
    root.write(kMenuTreePath, big);
    // The rewrite itself is what fails here, not the version kept before it.
    ScopedEnv noVersions("VELMORA_HISTORY_KEEP", "0");
    auto store = storeAtF();
    // The temporary file may grow to 16 KiB only; a write past that fails with EFBIG.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; ignoring it lets the write return an error
    // instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    bool ok = store->addItem(V);
    // The limit holds for the whole process, so it is lifted before any check can write output of
    // its own.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(tree(), big);
    EXPECT_TRUE(root.list("/tmp").empty());
    std::string log = takeLog();
    // The failure must be reported as a write to the temporary file, which shows that opening it
    // had worked.
    EXPECT_NE(log.find("Write " + root.at("/tmp/velmora_")), std::string::npos) << log;
}

TEST_F(Faults, TreeThatIsNoRegularFileIsRefused) {
    mkdir(root.at("/ezx_user").c_str(), 0755);
    mkdir(root.at("/ezx_user/download").c_str(), 0755);
    mkdir(root.at("/ezx_user/download/appwrite").c_str(), 0755);
    mkdir(root.at("/ezx_user/download/appwrite/am").c_str(), 0755);
    // The tree's own path becomes a directory. root.write would make a regular file there, hence
    // the mkdir for each level.
    mkdir(root.at(kMenuTreePath).c_str(), 0755);
    auto store = storeAtF();
    EXPECT_FALSE(store->addItem(V));
    EXPECT_EQ(takeLog(),
              "Adding 1 items" + root.at(kMenuTreePath) + " is not a regular file, left as it is.\n");
    EXPECT_TRUE(root.list("/tmp").empty());
}

TEST_F(Faults, SymlinkedTreeIsReplacedBehindTheLinkWithItsMode) {
    root.write("/real/UserMenuTree", before);
    // An unusual mode, so that a replacement created with default permissions would show.
    chmod(root.at("/real/UserMenuTree").c_str(), 0640);
    // Writing and unlinking a file is a short way to get the parent directories the link needs.
    root.write(kMenuTreePath, "");
    unlink(root.at(kMenuTreePath).c_str());
    // The target is relative to the link's own directory, four levels below the root, hence four
    // "..".
    ASSERT_EQ(symlink("../../../../real/UserMenuTree", root.at(kMenuTreePath).c_str()), 0);
    auto store = storeAtF();
    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    struct stat link;
    // lstat looks at the link itself, while stat below follows it to the real file.
    ASSERT_EQ(lstat(root.at(kMenuTreePath).c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(root.read("/real/UserMenuTree"), afterAdd);
    struct stat real;
    ASSERT_EQ(stat(root.at("/real/UserMenuTree").c_str(), &real), 0);
    EXPECT_EQ(real.st_mode & 07777, 0640u);
    // The temporary file must not be left beside the real file either.
    EXPECT_EQ(root.list("/real"), std::vector<std::string>{"UserMenuTree"});
}

TEST(CopyBack, FullDeviceFailsTheCopy) {
    // Every write to /dev/full fails with ENOSPC, so no disk has to be filled.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    std::stringbuf in(std::string(3 * 1024 * 1024, 'x'));
    FdWriteBuf out(full);
    EXPECT_FALSE(safefile::copyAll(in, out));
    EXPECT_TRUE(out.failed());
    close(full);

    std::stringbuf small("a few bytes that fit the buffer");
    int again = open("/dev/full", O_WRONLY);
    FdWriteBuf buffered(again);
    EXPECT_FALSE(safefile::copyAll(small, buffered)) << "the final flush fails too";
    close(again);
}

TEST_F(Faults, WriterFailingHalfWayNeverReplacesTheTarget) {
    root.write("/dir/target", "old content\n");
    std::string error;
    bool ok = safefile::replaceFile(
        root.at("/dir/target"),
        [](std::streambuf& out) {
            // The bytes themselves are accepted; it is the returned false that must stop the
            // replacement.
            out.sputn("half of the new", 15);
            return false;
        },
        error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Write " + root.at("/dir/target") + " failed, the file is unchanged.");
    EXPECT_EQ(root.read("/dir/target"), "old content\n");
    EXPECT_EQ(root.list("/dir"), std::vector<std::string>{"target"});

    // The same target can be replaced after the failure. Comparing the count with 4 turns a short
    // write into a failed one.
    EXPECT_TRUE(safefile::replaceFile(
        root.at("/dir/target"), [](std::streambuf& out) { return out.sputn("new\n", 4) == 4; }, error));
    EXPECT_EQ(root.read("/dir/target"), "new\n");
    EXPECT_EQ(root.list("/dir"), std::vector<std::string>{"target"});
}

TEST_F(Faults, AppendAddsTheMissingLineFeedAndRefusesNonFiles) {
    root.write("/dir/file", "last line without feed");
    off_t size = 0;
    std::string error;
    ASSERT_TRUE(safefile::appendToFile(root.at("/dir/file"), "more\n", size, error)) << error;
    // The size reported is the one before the append: 22 bytes, without the line feed that was
    // added.
    EXPECT_EQ(size, 22);
    EXPECT_EQ(root.read("/dir/file"), "last line without feed\nmore\n");
    EXPECT_FALSE(safefile::appendToFile(root.at("/dir"), "x\n", size, error));
    EXPECT_EQ(root.list("/dir"), std::vector<std::string>{"file"});
}

// An append in two steps leaves the file as it was unless it was committed, and a committed one can be
// taken back to the size and the time the file had.
TEST_F(Faults, AnAppendIsTakenBackToTheFileAsItWas) {
    root.write("/dir/file", "first\n");
    // The access time is left alone, and the modification time is set far back with a nanosecond
    // part, so that both a fresh time and one rounded to seconds would differ.
    struct timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, root.at("/dir/file").c_str(), old, 0), 0);
    safefile::FileState asItWas = safefile::stateOf(root.at("/dir/file"));
    std::string error;
    {
        safefile::Append append;
        ASSERT_TRUE(append.prepare(root.at("/dir/file"), "second\n", error)) << error;
        // 6 bytes of "first\n" and 7 of "second\n": landed() foretells the size before anything is
        // written.
        EXPECT_EQ(append.landed().size, 13);
        EXPECT_EQ(root.read("/dir/file"), "first\n") << "nothing is written asItWas the commit";
    }
    EXPECT_EQ(safefile::stateOf(root.at("/dir/file")), asItWas);
    safefile::Append append;
    ASSERT_TRUE(append.prepare(root.at("/dir/file"), "second\n", error));
    ASSERT_TRUE(append.commit(error)) << error;
    EXPECT_EQ(root.read("/dir/file"), "first\nsecond\n");
    ASSERT_TRUE(append.takeBack());
    EXPECT_EQ(root.read("/dir/file"), "first\n");
    EXPECT_EQ(safefile::stateOf(root.at("/dir/file")), asItWas) << "its time too, so an undo still knows it";

    // A file the append makes goes again with it; another writer's half append is cut back.
    {
        // Never committed, so the end of the scope must also remove the file that prepare made.
        safefile::Append made;
        ASSERT_TRUE(made.prepare(root.at("/dir/new"), "x\n", error));
    }
    EXPECT_EQ(root.read("/dir/new"), "<missing>");
    safefile::FileState landed = asItWas;
    // The record says the file grew from 6 to 13 bytes. At 9 bytes, ending in "sec", it holds a
    // beginning of the append and is cut to 6; at 19 bytes someone has written after it, and it is
    // left alone.
    landed.size = 13;
    const std::string second = "second\n";
    root.write("/dir/file", "first\nsec");
    EXPECT_TRUE(safefile::takeBackAppend(root.at("/dir/file"), landed, asItWas, &second));
    EXPECT_EQ(root.read("/dir/file"), "first\n");
    root.write("/dir/file", "first\nsecond\nthird\n");
    EXPECT_FALSE(safefile::takeBackAppend(root.at("/dir/file"), landed, asItWas, &second))
        << "more than the append left";
    EXPECT_EQ(root.read("/dir/file"), "first\nsecond\nthird\n");
}

// One record of an append with the state the file is found in; taken and after are the expected
// result and content.
struct TakeBackCase {
    const char* what;
    bool existed;         // the file held "first\n" before the append; else the append made it
    long long sizeBefore; // as the record says
    std::string appended; // the append's bytes as recorded; "-" for a record without them
    std::string copy;     // the folder's copy of the file before; "-" for none
    bool renamed;         // another file has the name now
    std::string now;      // the file as the next writer finds it
    bool taken;
    std::string after;
};

void PrintTo(const TakeBackCase& c, std::ostream* out) {
    *out << c.what;
}

class TakeBackAppend : public StoreTest, public ::testing::WithParamInterface<TakeBackCase> {};

// A killed writer's append is taken back only when the bytes are shown to be the append's, so that a
// record that lies cannot cut a file below what it held before.
TEST_P(TakeBackAppend, CutsOnlyTheAppendsOwnBytes) {
    const TakeBackCase& c = GetParam();
    const std::string file = root.at("/dir/file");
    root.write("/dir/file", c.existed ? "first\n" : "");
    safefile::FileState was = safefile::stateOf(file);
    // The state is taken from the real file, so its identity is right, and then bent to what the
    // record claims.
    was.size = static_cast<off_t>(c.sizeBefore);
    was.exists = c.existed;
    safefile::FileState landed = safefile::stateOf(file);
    // 6 bytes before plus the append, for instance 6 + 7 = 13; a record without bytes still counts
    // the 7 of "second\n".
    landed.size = static_cast<off_t>((c.existed ? 6 : 0) + (c.appended == "-" ? 7 : c.appended.size()));
    // With no time to compare, the decision has to rest on the file's identity, its sizes and its
    // bytes.
    landed.modified = safefile::FileState::kUnknownTime;
    if (c.renamed) {
        // The new file gets the same bytes as in the first case, so only its being a different
        // file can explain the refusal.
        root.write("/dir/other", c.now);
        ASSERT_EQ(std::rename(root.at("/dir/other").c_str(), file.c_str()), 0);
    } else {
        root.write("/dir/file", c.now);
    }
    if (c.copy != "-")
        root.write("/dir/copy", c.copy);
    // A null pointer stands for a record without bytes and an empty path for no copy.
    EXPECT_EQ(safefile::takeBackAppend(file, landed, was, c.appended == "-" ? nullptr : &c.appended,
                                       c.copy == "-" ? std::string() : root.at("/dir/copy")),
              c.taken);
    EXPECT_EQ(root.read("/dir/file"), c.after);
}

// With a size before of 0, the 7 recorded bytes cannot reach the 13 the file landed at, so the
// record contradicts itself and nothing is cut. Where the bytes are missing, a copy equal to the
// file's first 6 bytes is accepted in their place.
INSTANTIATE_TEST_SUITE_P(
    Records, TakeBackAppend,
    ::testing::Values(
        TakeBackCase{"the whole append", true, 6, "second\n", "-", false, "first\nsecond\n", true, "first\n"},
        TakeBackCase{"half of it", true, 6, "second\n", "-", false, "first\nsec", true, "first\n"},
        TakeBackCase{"bytes that are not the append's", true, 6, "second\n", "-", false, "first\nSECOND\n",
                     false, "first\nSECOND\n"},
        TakeBackCase{"a size before that does not add up with the bytes", true, 0, "second\n", "-", false,
                     "first\nsecond\n", false, "first\nsecond\n"},
        TakeBackCase{"shorter than before", true, 6, "second\n", "-", false, "fir", false, "fir"},
        TakeBackCase{"another file of the name", true, 6, "second\n", "-", true, "first\nsecond\n", false,
                     "first\nsecond\n"},
        TakeBackCase{"no bytes, the folder's copy of the file before", true, 6, "-", "first\n", false,
                     "first\nsecond\n", true, "first\n"},
        TakeBackCase{"no bytes, a copy that differs", true, 6, "-", "FIRST\n", false, "first\nsecond\n",
                     false, "first\nsecond\n"},
        TakeBackCase{"no bytes and no copy", true, 6, "-", "-", false, "first\nsecond\n", false,
                     "first\nsecond\n"},
        TakeBackCase{"made by the append", false, 0, "second\n", "-", false, "second\n", true, "<missing>"},
        TakeBackCase{"made by the append, holding other bytes", false, 0, "second\n", "-", false, "other\n",
                     false, "other\n"}));

// A rename that must not replace anything: what is there stays, a file or a folder, empty or not.
TEST_F(Faults, RenameNoReplaceLeavesWhatIsThere) {
    root.write("/dir/from", "new\n");
    root.write("/dir/file", "kept\n");
    root.write("/dir/full/inside", "kept\n");
    mkdir(root.at("/dir/empty").c_str(), 0755);
    for (const char* there : {"/dir/file", "/dir/full", "/dir/empty"}) {
        // Cleared on each round, so that an EEXIST left by the round before cannot pass for this
        // one's.
        errno = 0;
        EXPECT_FALSE(safefile::renameNoReplace(root.at("/dir/from"), root.at(there))) << there;
        EXPECT_EQ(errno, EEXIST) << there;
    }
    EXPECT_EQ(root.read("/dir/file"), "kept\n");
    EXPECT_EQ(root.read("/dir/full/inside"), "kept\n");
    // Also shows that the three refusals left the source in place.
    EXPECT_TRUE(safefile::renameNoReplace(root.at("/dir/from"), root.at("/dir/to")));
    EXPECT_EQ(root.read("/dir/to"), "new\n");
}

} // namespace
