/*
 * Plays the writers that compete for the menu tree: one side holds an flock on the tree's folder,
 * the other is a store or a bare WriterLock that has to wait, give up or go ahead. The fixture
 * seeds a small tree and sets a short VELMORA_LOCK_WAIT, which some cases override before they
 * open their store. Results are compared as whole files, so a refused change must leave each byte
 * of the tree as it was. The waiting notice is timed on a simulated clock, and the temporary names
 * are checked as plain strings without any store.
 */
#include "durable/tempnames.h"
#include "durable/uniquefd.h"
#include "durable/writerlock.h"
#include "storetest.h"

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A path inside the test's root, so file calls go through root.at. The lock is taken on this
// folder and not on the tree file in it.
const char* const kAm = "/ezx_user/download/appwrite/am";
const std::string before = "[" + F + "]\nItems = " + U + "\n";
// The tree before with V added at the end of F: one ";" and the identifier, with nothing else
// moved.
const std::string afterAdd = "[" + F + "]\nItems = " + U + ";" + V + "\n";

class Locking : public StoreTest {
protected:
    Locking() {
        root.write(kMenuTreePath, before);
        // In seconds: 0.3 is the 300 ms that the first test measures. The last argument replaces a
        // value already in the environment.
        setenv("VELMORA_LOCK_WAIT", "0.3", 1);
    }
    // The environment belongs to the whole process, so without this the setting would reach the
    // tests that run afterwards.
    ~Locking() override { unsetenv("VELMORA_LOCK_WAIT"); }
    // Opens a store on the seeded tree with V in the installed database and F as the current
    // folder, so addItem(V) appends to the line that holds U.
    std::unique_ptr<MenuStore> storeAtF() {
        root.write(kInstalledDBPath, section(V, "Notes", 2));
        auto store = openStore();
        store->currentFolder = F;
        return store;
    }
    // Another writer's hold on the lock: an flock of its own on the tree's folder.
    UniqueFd holdLock() const {
        // An flock belongs to the open file description, so a separate open conflicts with the
        // store's lock even within one process. The caller owns the returned descriptor and with
        // it the hold.
        UniqueFd fd(open(root.at(kAm).c_str(), O_RDONLY | O_DIRECTORY));
        EXPECT_EQ(flock(fd.get(), LOCK_EX), 0);
        return fd;
    }
};

TEST_F(Locking, AWriterThatCannotGetTheLockRefusesAndChangesNothing) {
    UniqueFd other = holdLock();
    auto store = storeAtF();
    // Taken after the store is open, so that only addItem is measured. Only a lower bound is
    // checked, since a slow machine may take longer.
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->addItem(V));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300)) << "it waited";
    EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Busy);
    std::string line =
        "Another program is changing the menu (" + root.at(kAm) + " is locked), nothing changed.";
    EXPECT_EQ(store->lastError, line);
    EXPECT_EQ(takeLog(), line + "\n");
    // The lock is still held, so these changes are refused as well, and the tree read below
    // answers for all of them together.
    EXPECT_FALSE(store->removeItem(0));
    EXPECT_FALSE(store->moveItem(0, F));
    EXPECT_FALSE(store->newFolder("Games"));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(root.read(kUserRegistryPath), "<missing>");

    // The same store object goes on after its refusals: once the lock is free the add succeeds and
    // lastRefusal is back to None.
    other.reset();
    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::None);
    EXPECT_EQ(tree(), afterAdd);
}

// The lock is free again once the killed holder has been waited for, so a writer that does not wait at
// all gets it.
TEST_F(Locking, TheSystemDropsTheLockOfAWriterThatDied) {
    // Overrides the fixture's 0.3. With no waiting, the add can succeed only if the lock is
    // already free when it tries.
    setenv("VELMORA_LOCK_WAIT", "0", 1);
    // The pipe puts the two processes in order: the parent blocks in read until the child has the
    // lock. Otherwise the child could be killed before it ever held it, and the test would prove
    // nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        // Opened after the fork, so the parent has no copy of this descriptor. A copy would share
        // the lock and keep it alive past the child's death.
        UniqueFd fd = holdLock();
        (void)!write(ready[1], "x", 1);
        // Keeps the lock until SIGKILL, which cannot be caught, so no code of the child's releases
        // it.
        pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto store = storeAtF();
    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    EXPECT_EQ(tree(), afterAdd);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(Locking, AStalePositionRefusesTheRemoveAndTheMove) {
    root.write(kMenuTreePath, "[" + F + "]\nItems = " + U + ";" + V + "\n[" + G + "]\nItems = \n");
    std::string shown = tree();
    auto store = storeAtF();
    // Each change passes positions with the identifiers expected there. F holds U at 0 and V at 1,
    // so position 1 with U does not match, and position 2 lies past the end.
    struct {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        {"remove", [&] { return store->removeItems({1}, {U}); }},
        {"remove, a position past the end", [&] { return store->removeItems({2}, {V}); }},
        {"move",
         [&] {
             // Moves out of F, the folder passed in, while G is current. Position 0 does hold U,
             // but position 1 holds V and not W, and one mismatch refuses the whole move. F is
             // made current again for the remove at the end.
             store->currentFolder = G;
             bool ok = store->moveItems({0, 1}, F, {U, W});
             store->currentFolder = F;
             return ok;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.change()) << c.what;
        EXPECT_EQ(store->lastRefusal, MenuStore::Refusal::Stale) << c.what;
        EXPECT_EQ(store->lastError, "Folder '' (" + F + ") changed since it was shown, nothing changed.");
        EXPECT_EQ(tree(), shown) << c.what;
    }
    EXPECT_TRUE(store->removeItems({1}, {V})) << store->lastError;
    // Removing the last item leaves the ";" that stood before it.
    EXPECT_EQ(tree(), "[" + F + "]\nItems = " + U + ";\n[" + G + "]\nItems = \n");
}

// What a writer that died mid-change leaves: its temporary files in the root's tmp and its fresh copy
// beside the tree. The next writer clears them, and nothing that is not of the store's naming, not a
// regular file, or still held by a living writer.
TEST_F(Locking, TheNextWriterClearsWhatDeadWritersLeftAndNothingElse) {
    const std::string am = kAm;
    root.write("/victim", "must stay");
    std::vector<std::string> leftovers = {"/tmp/velmora_1700000000.temp", "/tmp/velmora_1700000000_3.temp",
                                          am + "/.UserMenuTree.velmora-Ab12Cd",
                                          am + "/.UserRegistry.velmora-xYz987"};
    // Near misses, each off in one respect: no digits, a letter among them, another ending,
    // another prefix, a good name in a subfolder, a five-character suffix, a file whose copies are
    // not cleared, no leading dot.
    std::vector<std::string> kept = {"/tmp/velmora_.temp",
                                     "/tmp/velmora_17x.temp",
                                     "/tmp/velmora_1700000000.tmp",
                                     "/tmp/other.temp",
                                     "/tmp/held/velmora_1.temp",
                                     am + "/.UserMenuTree.velmora-short",
                                     am + "/.InstalledDB.velmora-Ab12Cd",
                                     am + "/UserMenuTree.velmora-Ab12Cd"};
    for (const std::string& path : leftovers)
        root.write(path, "half a tree");
    for (const std::string& path : kept)
        root.write(path, "someone's");
    root.write("/tmp/velmora_1700000001.temp", "");
    unlink(root.at("/tmp/velmora_1700000001.temp").c_str());
    // The name fits but it is a link. That both the link and the victim's text survive shows it
    // was neither removed nor followed.
    ASSERT_EQ(symlink(root.at("/victim").c_str(), root.at("/tmp/velmora_1700000001.temp").c_str()), 0);
    ASSERT_EQ(mkdir(root.at("/tmp/velmora_1700000002.temp").c_str(), 0700), 0);
    root.write("/tmp/velmora_1700000003.temp", "a living writer's");
    UniqueFd living(open(root.at("/tmp/velmora_1700000003.temp").c_str(), O_RDONLY));
    // The flock on the file itself marks its writer as living. It is held to the end of the test,
    // so it is in force when addItem clears.
    ASSERT_EQ(flock(living.get(), LOCK_EX), 0);

    auto store = storeAtF();
    std::vector<RegistryEntry> items;
    int count = 0;
    store->listItems(items, count);
    EXPECT_EQ(root.read(leftovers[0]), "half a tree") << "readers clear nothing";

    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    EXPECT_EQ(tree(), afterAdd);
    for (const std::string& path : leftovers)
        EXPECT_EQ(root.read(path), "<missing>") << path;
    for (const std::string& path : kept)
        EXPECT_EQ(root.read(path), "someone's") << path;
    EXPECT_EQ(root.read("/victim"), "must stay");
    EXPECT_EQ(root.read("/tmp/velmora_1700000003.temp"), "a living writer's");
    // Looked up by name, because reading the link would give the victim's text and a folder has no
    // text to read.
    std::vector<std::string> tmp = root.list("/tmp");
    EXPECT_EQ(std::count(tmp.begin(), tmp.end(), "velmora_1700000001.temp"), 1) << "the link stays";
    EXPECT_EQ(std::count(tmp.begin(), tmp.end(), "velmora_1700000002.temp"), 1) << "the folder stays";
}

// A writer that waits says so once, after about a second, and goes on waiting; one that gets the
// lock sooner, or gives up sooner, says nothing. The wait runs on a clock of the test's own, which
// each pause moves on, so no case depends on the machine's speed.
TEST_F(Locking, AWriterThatWaitsLongSaysSoOnce) {
    using std::chrono::milliseconds;
    struct {
        const char* what;
        milliseconds wait;
        milliseconds releasedAt; // when the other writer lets go; negative: never
        WriterLock::Result result;
        bool said;
    } cases[] = {
        {"given up before a second", milliseconds(900), milliseconds(-1), WriterLock::Result::Busy, false},
        {"given up after five seconds", milliseconds(5000), milliseconds(-1), WriterLock::Result::Busy, true},
        {"let go before a second", milliseconds(5000), milliseconds(500), WriterLock::Result::Held, false},
        {"let go after three seconds", milliseconds(5000), milliseconds(3000), WriterLock::Result::Held,
         true},
    };
    for (const auto& c : cases) {
        UniqueFd other = holdLock();
        std::chrono::steady_clock::time_point now{};
        const auto start = now;
        std::vector<milliseconds> saidAt;
        // Time moves only when the lock pauses, by exactly the pause it asked for. The other
        // writer lets go inside the first pause that reaches releasedAt, so a later try finds the
        // lock free.
        WriterLock lock({[&] { return now; },
                         [&](milliseconds pause) {
                             now += pause;
                             // The sign is tested first, since elapsed time is at least -1 ms from
                             // the start and "never" would release at the first pause.
                             if (c.releasedAt.count() >= 0 && now - start >= c.releasedAt)
                                 other.reset();
                         }});
        WriterLock::Result result = lock.acquire(phonePath(kMenuTreePath), c.wait, [&] {
            saidAt.push_back(std::chrono::duration_cast<milliseconds>(now - start));
        });
        EXPECT_EQ(result, c.result) << c.what;
        // Stops the test here on a wrong count, because saidAt[0] is read next. A size of 1 also
        // rules out a repeated notice.
        ASSERT_EQ(saidAt.size(), c.said ? 1u : 0u) << c.what;
        if (c.said) {
            EXPECT_GE(saidAt[0], WriterLock::noticeAfter) << c.what;
            // The notice can come only between pauses, so it may be late by part of one; 100 ms
            // leaves room for that.
            EXPECT_LT(saidAt[0], WriterLock::noticeAfter + milliseconds(100)) << c.what;
        }
    }
}

// The store hands the wait to whoever listens, naming the folder that is locked.
TEST_F(Locking, TheStoreSaysWhoseLockItWaitsFor) {
    setenv("VELMORA_LOCK_WAIT", "10", 1); // more than enough to say it; bounded, should it never be said
    UniqueFd other = holdLock();
    auto store = storeAtF();
    std::vector<std::string> folders;
    // Called from within addItem while it waits, so letting go here lets that same call succeed.
    store->onLockWait = [&](const std::string& folder) {
        folders.push_back(folder);
        other.reset(); // the other writer ends as soon as the wait is said
    };
    EXPECT_TRUE(store->addItem(V)) << store->lastError;
    EXPECT_EQ(folders, std::vector<std::string>{root.at(kAm)});
    EXPECT_EQ(tree(), afterAdd);
}

TEST(TempNames, TellTheStoresOwnNamesApart) {
    EXPECT_EQ(tempnames::tempName(1199145600, 0), "velmora_1199145600.temp");
    EXPECT_EQ(tempnames::tempName(1199145600, 2), "velmora_1199145600_2.temp");
    // A name needs a run of digits, may have "_" and one more run, and must end in ".temp". The
    // prefix and the ending are tied to the ends of the name, so "xvelmora_1.temp" and
    // "velmora_1.temp.x" fail.
    struct {
        std::string name;
        bool temp;
    } temps[] = {{"velmora_1.temp", true},    {"velmora_12_3.temp", true}, {"velmora_.temp", false},
                 {"velmora_12_.temp", false}, {"velmora__3.temp", false},  {"velmora_1a.temp", false},
                 {"velmora_1.temp.x", false}, {"xvelmora_1.temp", false},  {"velmora_1_2_3.temp", false}};
    for (const auto& c : temps)
        EXPECT_EQ(tempnames::isTempName(c.name), c.temp) << c.name;
    EXPECT_EQ(tempnames::freshPattern("UserMenuTree"), ".UserMenuTree.velmora-XXXXXX");
    // The suffix is six letters or digits, as filled in for the six X of the pattern. Five
    // characters, a dot among six, or the name of another file do not pass.
    EXPECT_TRUE(tempnames::isFreshName(".UserMenuTree.velmora-aZ09bY", "UserMenuTree"));
    EXPECT_FALSE(tempnames::isFreshName(".UserMenuTree.velmora-aZ09b", "UserMenuTree"));
    EXPECT_FALSE(tempnames::isFreshName(".UserMenuTree.velmora-aZ09b.", "UserMenuTree"));
    EXPECT_FALSE(tempnames::isFreshName(".UserRegistry.velmora-aZ09bY", "UserMenuTree"));
}

} // namespace
