// The change protocol seen from outside: writers killed at named moments, the order and number of
// their flushes, the reads that must wait for the lock, and versions that match what happened.
#include "clirun.h"
#include "durable/tempnames.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kAm = "/ezx_user/download/appwrite/am";
const std::string kHistory = "/ezx_user/.velmora/history";
const std::string T = "7a7a7a7a-0000-4000-8000-000000000001"; // the folder mkdir makes
const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc"; // Tools
const std::string Nobody = "00000000-0000-4000-8000-00000000dead";

Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Clock U and Games F are built in, Notes V installed, Sudoku W on the card, Música G the user's. G
// holds X, which no catalogue knows, and Sudoku stands in no folder: something for repair to mend.
void layPhone(const PhoneRoot& phone) {
    phone.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
    phone.write(kInstalledDBPath, registryRecord(V, "Notes", 3));
    phone.write(kCardRegistryPath, registryRecord(W, "Sudoku", 5));
    phone.write(kUserRegistryPath, registryRecord(G, "Música", 1));
    phone.write(kMenuTreePath,
                menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {X}));
    // uuidgen, for mkdir: always the same identifier, so two phones made alike stay alike.
    phone.write("/bin/uuidgen", "#!/bin/sh\necho " + T + "\n");
    chmod(phone.at("/bin/uuidgen").c_str(), 0755);
}

// velmora-cli on phone, quietly, with its own uuidgen first on PATH.
CliRun cli(const PhoneRoot& phone, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"--root", phone.dir(), "--quiet"});
    env.push_back("PATH=" + phone.at("/bin") + ":/usr/bin:/bin");
    return runCli(args, env);
}

CliProcess startOn(const PhoneRoot& phone, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"--root", phone.dir(), "--quiet"});
    env.push_back("PATH=" + phone.at("/bin") + ":/usr/bin:/bin");
    return startCli(args, env);
}

// A change that can only be refused (no position holds Nobody): the next writer, which finds what a
// killed one left and makes the files whole before it refuses.
CliRun nextWriter(const PhoneRoot& phone, std::vector<std::string> env = {}) {
    env.push_back("PATH=" + phone.at("/bin") + ":/usr/bin:/bin");
    return runCli({"--root", phone.dir(), "rm", "root", "0", "--expect", Nobody}, env);
}

// What a phone shows of itself: its two menu files, its history (numbers and changes), what check
// finds.
struct Seen {
    std::string tree, registry;
    Lines history, check;
};

Seen seen(const PhoneRoot& phone, const std::vector<std::string>& env = {}) {
    Seen s{phone.read(kMenuTreePath), phone.read(kUserRegistryPath), {}, {}};
    for (const std::string& line : linesOf(cli(phone, {"history"}, env).out)) {
        std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        s.history.push_back(line.substr(0, first) + line.substr(second));
    }
    s.check = linesOf(cli(phone, {"check"}, env).out);
    return s;
}

void expectSame(const Seen& now, const Seen& expected, const std::string& what) {
    EXPECT_EQ(now.tree, expected.tree) << what;
    EXPECT_EQ(now.registry, expected.registry) << what;
    EXPECT_EQ(now.history, expected.history) << what;
    EXPECT_EQ(now.check, expected.check) << what;
}

// Nothing a writer makes on its way is left: no temporary or fresh file, no pending or pruned version,
// and every numbered version whole.
void expectNothingLeft(const PhoneRoot& phone, const std::string& what) {
    for (const std::string& name : phone.list("/tmp"))
        EXPECT_FALSE(tempnames::isTempName(name)) << what << ": " << name;
    EXPECT_EQ(phone.list(kAm), (Lines{"InstalledDB", "UserMenuTree", "UserRegistry"})) << what;
    for (const std::string& name : phone.list(kHistory)) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), ::isdigit)) << what << ": " << name;
        Lines files = phone.list(kHistory + "/" + name);
        EXPECT_TRUE(std::count(files.begin(), files.end(), "about") &&
                    std::count(files.begin(), files.end(), "UserMenuTree"))
            << what << ": version " << name << " is not whole";
    }
}

// The archive restore brings back: the phone as layPhone makes it, with Travel made and the root's
// first item gone.
void makeArchive(const std::string& path) {
    PhoneRoot other;
    layPhone(other);
    ASSERT_EQ(cli(other, {"mkdir", "root", "Travel"}).status, 0);
    ASSERT_EQ(cli(other, {"rm", "root", "0"}).status, 0);
    ASSERT_EQ(cli(other, {"backup", other.dir() + "/b.tar"}).status, 0);
    fs::copy_file(other.dir() + "/b.tar", path);
}

// Lays phone as layPhone does, with a change or two in its history, and gives the arguments of command
// run on it.
std::vector<std::string> prepare(const PhoneRoot& phone, const std::string& command,
                                 const std::vector<std::string>& env) {
    layPhone(phone);
    EXPECT_EQ(cli(phone, {"add", F, W}, env).status, 0);
    if (command == "restore") {
        makeArchive(phone.dir() + "/b.tar");
        return {"restore", phone.dir() + "/b.tar"};
    }
    if (command == "undo") {
        EXPECT_EQ(cli(phone, {"mkdir", "root", "Travel"}, env).status, 0);
        return {"undo"};
    }
    if (command == "mkdir")
        return {"mkdir", "root", "Travel"};
    return {"repair"};
}

struct KillCase {
    const char* command;
    const char* moment; // VELMORA_KILL_AT
    bool landed;        // whether the next writer finds the change made
    const char* keep;   // VELMORA_HISTORY_KEEP
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.command << " killed " << c.moment;
}

class AimedKill : public ::testing::TestWithParam<KillCase> {};

// A writer killed at the moment named: the next writer finds both files old or both new to the byte, a
// history that matches what happened (no phantom version) and nothing more for check to find than an
// unkilled run on a twin phone leaves (or than before, when the change never landed).
TEST_P(AimedKill, TheNextWriterFindsThePairWhole) {
    const KillCase& c = GetParam();
    const std::vector<std::string> env{std::string("VELMORA_HISTORY_KEEP=") + c.keep};
    PhoneRoot phone, twin;
    std::vector<std::string> args = prepare(phone, c.command, env);
    prepare(twin, c.command, env);
    Seen before = seen(phone, env);
    ASSERT_EQ(
        cli(twin,
            args.front() == "restore" ? std::vector<std::string>{"restore", twin.dir() + "/b.tar"} : args,
            env)
            .status,
        0);
    Seen made = seen(twin, env);
    ASSERT_NE(made.tree, before.tree) << "the change changes the tree";

    std::vector<std::string> killing = preloading(VELMORA_CALL_SHIM, env);
    killing.push_back(std::string("VELMORA_KILL_AT=") + c.moment);
    CliRun killed = cli(phone, args, killing);
    ASSERT_EQ(killed.status, 128 + SIGKILL) << "never came to " << c.moment << ": " << killed.err;
    CliRun next = nextWriter(phone, env);
    EXPECT_EQ(next.status, 1) << next.err;
    expectSame(seen(phone, env), c.landed ? made : before, std::string(c.command) + " " + c.moment);
    expectNothingLeft(phone, c.moment);
    std::string said;
    for (const std::string& line : linesOf(next.err))
        if (line.find("killed on its way") != std::string::npos)
            said = line;
    std::printf("[ figures  ] %s killed %s: the next writer found the pair %s%s%s\n", c.command, c.moment,
                c.landed ? "new" : "old", said.empty() ? "" : ", saying: ", said.c_str());
}

INSTANTIATE_TEST_SUITE_P(Moments, AimedKill,
                         ::testing::Values(KillCase{"restore", "after-rename:*/am/UserRegistry", true, "20"},
                                           KillCase{"undo", "after-rename:*/am/UserRegistry", true, "20"},
                                           KillCase{"mkdir", "after-fsync:*/am/UserRegistry", true, "20"},
                                           KillCase{"restore", "after-rename:*/am/UserRegistry", true, "0"},
                                           KillCase{"mkdir", "after-fsync:*/am/UserRegistry", true, "0"},
                                           KillCase{"restore", "after-rename:*/am/UserMenuTree", true, "20"},
                                           KillCase{"undo", "after-rename:*/am/UserMenuTree", true, "20"},
                                           KillCase{"mkdir", "after-rename:*/am/UserMenuTree", true, "20"},
                                           KillCase{"repair", "after-rename:*/am/UserMenuTree", true, "20"},
                                           KillCase{"restore", "after-fsync:*/.velmora/history", false, "20"},
                                           KillCase{"undo", "after-fsync:*/.velmora/history", false, "20"},
                                           KillCase{"mkdir", "after-fsync:*/.velmora/history", false, "20"},
                                           KillCase{"repair", "after-fsync:*/.velmora/history", false, "20"},
                                           KillCase{"restore", "after-unlink:*/.old-*/*", true, "1"},
                                           KillCase{"undo", "after-unlink:*/.old-*/*", true, "1"},
                                           KillCase{"mkdir", "after-unlink:*/.old-*/*", true, "1"},
                                           KillCase{"repair", "after-unlink:*/.old-*/*", true, "1"}));

// A big tree, so that a kill at a random moment falls inside the change as often as around it.
void layBigPhone(const PhoneRoot& phone) {
    layPhone(phone);
    std::string tree = phone.read(kMenuTreePath);
    for (int k = 0; k < 8000; ++k) {
        char id[37];
        std::snprintf(id, sizeof id, "5eeeeeee-0000-4000-8000-%012d", k);
        tree += menuSection(id, {U, V});
    }
    phone.write(kMenuTreePath, tree);
}

// Writers killed at random moments: after the next writer, the pair is always both old or both new. The
// moment may be left to chance here, as what is checked holds at every moment.
TEST(RandomKills, LeaveThePairWholeForTheNextWriter) {
    const int rounds = 12;
    std::mt19937 random(11);
    for (const std::string command : {"restore", "undo", "mkdir", "repair"}) {
        PhoneRoot phone, twin;
        auto reset = [&](const PhoneRoot& p) {
            fs::remove_all(p.at("/ezx_user/.velmora"));
            layBigPhone(p);
            if (command == "undo") {
                EXPECT_EQ(cli(p, {"mkdir", "root", "Travel"}).status, 0);
            }
        };
        std::vector<std::string> args{command};
        if (command == "restore") {
            makeArchive(phone.dir() + "/b.tar");
            args.push_back(phone.dir() + "/b.tar");
        } else if (command == "mkdir") {
            args = {"mkdir", "root", "Travel"};
        }
        reset(twin);
        std::string oldTree = twin.read(kMenuTreePath), oldRegistry = twin.read(kUserRegistryPath);
        auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(cli(twin, args).status, 0);
        auto once =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        std::string newTree = twin.read(kMenuTreePath), newRegistry = twin.read(kUserRegistryPath);
        int old = 0, renewed = 0;
        for (int k = 0; k < rounds; ++k) {
            reset(phone);
            CliProcess writer = startOn(phone, args);
            std::this_thread::sleep_for(
                std::chrono::microseconds(random() % static_cast<unsigned>(once.count() * 3 / 2 + 1)));
            kill(writer.pid, SIGKILL);
            finishCli(writer);
            nextWriter(phone);
            std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
            bool isOld = tree == oldTree && registry == oldRegistry,
                 isNew = tree == newTree && registry == newRegistry;
            ASSERT_TRUE(isOld || isNew) << command << ", kill " << k;
            old += isOld;
            renewed += isNew && !isOld;
        }
        std::printf(
            "[ figures  ] %d random kills of %s (one takes %lld us here): %d left the old pair, %d the "
            "new one\n",
            rounds, command.c_str(), static_cast<long long>(once.count()), old, renewed);
    }
}

// The calls of one change as the shim logged them.
Lines callsOf(const std::string& log) {
    return linesOf(log);
}

std::size_t flushes(const Lines& calls) {
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("fsync ", 0) == 0 || call.rfind("fdatasync ", 0) == 0;
    }));
}

// Every rename onto one of the menu files comes after its fresh file's flush, and a flush of the menu
// files' folder comes after the last of them.
void expectDurableOrder(const Lines& calls, const std::string& am, const std::string& what) {
    std::size_t lastRename = 0;
    bool renamed = false;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        std::istringstream words(calls[k]);
        std::string call, from, to;
        words >> call >> from >> to;
        if (call != "rename" || (to != am + "/UserMenuTree" && to != am + "/UserRegistry"))
            continue;
        auto flushed = std::find(calls.begin(), calls.begin() + static_cast<long>(k), "fsync " + from);
        EXPECT_NE(flushed, calls.begin() + static_cast<long>(k))
            << what << ": " << from << " not flushed before its rename";
        lastRename = k;
        renamed = true;
    }
    ASSERT_TRUE(renamed) << what;
    EXPECT_NE(std::find(calls.begin() + static_cast<long>(lastRename), calls.end(), "fsync " + am),
              calls.end())
        << what << ": the folder is not flushed after the rename";
}

// A change flushes what durability needs and no more: the fresh tree, the version's description, the
// history folder and the tree's folder; with no versions, the fresh tree and its folder.
TEST(Flushes, ComeInTheOrderThatMakesAChangeDurableAndNoMore) {
    PhoneRoot phone;
    layPhone(phone);
    const std::string am = fs::canonical(phone.at(kAm)).string(), log = phone.dir() + "/calls";
    auto logged = [&](std::vector<std::string> args, const std::string& keep) {
        std::remove(log.c_str());
        CliRun run =
            cli(phone, args,
                preloading(VELMORA_CALL_SHIM, {"VELMORA_CALL_LOG=" + log, "VELMORA_HISTORY_KEEP=" + keep}));
        EXPECT_EQ(run.status, 0) << run.err;
        return callsOf(phone.read("/calls"));
    };
    Lines first = logged({"add", "root", W}, "20");
    Lines add = logged({"add", "root", V}, "20");
    Lines off = logged({"add", "root", U}, "0");
    EXPECT_EQ(flushes(add), 4u) << "an add with versions kept";
    EXPECT_EQ(flushes(off), 2u) << "an add with none kept";
    expectDurableOrder(add, am, "add");
    expectDurableOrder(off, am, "add without versions");
    Lines mkdir = logged({"mkdir", "root", "Travel"}, "20");
    Lines undo = logged({"undo"}, "20");
    makeArchive(phone.dir() + "/b.tar");
    Lines restore = logged({"restore", phone.dir() + "/b.tar"}, "20");
    Lines restoreOff = logged({"restore", phone.dir() + "/b.tar"}, "0");
    expectDurableOrder(undo, am, "undo");
    expectDurableOrder(restore, am, "restore");
    expectDurableOrder(restoreOff, am, "restore without versions");
    std::printf(
        "[ figures  ] flushes: add %zu (the first change, which copies UserRegistry into its version: "
        "%zu), add without versions %zu, mkdir %zu, undo of it %zu, restore %zu, restore without "
        "versions %zu\n",
        flushes(add), flushes(first), flushes(off), flushes(mkdir), flushes(undo), flushes(restore),
        flushes(restoreOff));
}

// Holds a velmora-cli at a named moment while it holds the writers' lock, so another can be started
// behind it; released by go().
struct HeldWriter {
    HeldWriter(const PhoneRoot& phone, std::vector<std::string> args, const std::string& moment)
        : pause(phone.dir() + "/pause") {
        fs::create_directory(pause);
        process = startOn(
            phone, std::move(args),
            preloading(VELMORA_CALL_SHIM, {"VELMORA_PAUSE_AT=" + moment, "VELMORA_PAUSE_DIR=" + pause}));
        waitUntil([&] { return fs::exists(pause + "/reached") || cliEnded(process); });
    }
    bool held() const { return fs::exists(pause + "/reached"); }
    CliRun go() {
        std::FILE* file = std::fopen((pause + "/go").c_str(), "w");
        std::fclose(file);
        return finishCli(process);
    }
    std::string pause;
    CliProcess process;
};

// A writer started while another holds the lock, waited for until it has found the lock taken.
CliProcess startBehind(const PhoneRoot& phone, std::vector<std::string> args) {
    std::string watch = phone.dir() + "/watch";
    fs::create_directory(watch);
    CliProcess process = startOn(
        phone, std::move(args),
        preloading(VELMORA_LOCK_WAIT_SHIM, {"VELMORA_NOTE_LOCK_WAIT=" + watch, "VELMORA_LOCK_WAIT=3600"}));
    waitUntil([&] { return fs::exists(watch + "/waiting") || cliEnded(process); });
    EXPECT_TRUE(fs::exists(watch + "/waiting")) << "it did not wait for the lock";
    return process;
}

// Writer A is held after it has kept its version, before it touches the files; writer B starts then
// (reading what it reads at start) and must decide on A's result once it has the lock.
struct WaitCase {
    const char* what;
    std::vector<std::string> first;  // A
    std::vector<std::string> second; // B, started while A is held
    int status;                      // B's
    std::string tree;                // the tree afterwards; "" for A's result
    std::size_t versions;            // in the history afterwards
    std::string said;                // B's message, when it is refused
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.what;
}

class ReadsUnderTheLock : public ::testing::TestWithParam<WaitCase> {};

// Eight more applications, all in Tools.
std::string tool(int k) {
    return "7001e000-0000-4000-8000-00000000000" + std::to_string(k);
}
const std::vector<std::string> tools = {tool(0), tool(1), tool(2), tool(3),
                                        tool(4), tool(5), tool(6), tool(7)};
const std::string waitTree =
    menuSection(rootFolder, {U, F, G, H}) + menuSection(F, {V}) + menuSection(G, {W}) + menuSection(H, tools);

TEST_P(ReadsUnderTheLock, AWriterThatWaitedDecidesOnTheOneBefore) {
    const WaitCase& c = GetParam();
    PhoneRoot phone;
    layPhone(phone);
    std::string installed = registryRecord(V, "Notes", 3);
    for (int k = 0; k < 8; ++k)
        installed += registryRecord(tool(k), "Tool " + std::to_string(k), 3);
    phone.write(kInstalledDBPath, installed);
    phone.write(kUserRegistryPath, registryRecord(G, "Música", 1) + registryRecord(H, "Tools", 1));
    phone.write(kMenuTreePath, waitTree);
    HeldWriter a(phone, c.first, "after-fsync:*/.velmora/history");
    ASSERT_TRUE(a.held()) << finishCli(a.process).err;
    CliProcess b = startBehind(phone, c.second);
    CliRun ranA = a.go();
    ASSERT_EQ(ranA.status, 0) << ranA.err;
    std::string afterA = phone.read(kMenuTreePath);
    CliRun ranB = finishCli(b);
    EXPECT_EQ(ranB.status, c.status) << ranB.err;
    if (!c.said.empty()) {
        EXPECT_EQ(ranB.err, "velmora-cli: " + c.said + "\n");
    }
    EXPECT_EQ(phone.read(kMenuTreePath), c.tree.empty() ? afterA : c.tree);
    EXPECT_EQ(linesOf(cli(phone, {"history"}).out).size(), c.versions);
    for (const std::string& line : linesOf(cli(phone, {"check"}).out))
        EXPECT_EQ(line.rfind("unlisted\t", 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsUnderTheLock,
    ::testing::Values(WaitCase{"an add behind the mkdir of its folder refuses the loop",
                               {"mkdir", G, "Fresh"},
                               {"add", T, G},
                               1,
                               "",
                               1,
                               "Folder 'Música' (" + G + ") would end up inside itself, nothing changed."},
                      WaitCase{"an rm behind one that shortened the folder refuses a position gone",
                               {"rm", H, "6", "7"},
                               {"rm", H, "1", "7"},
                               1,
                               "",
                               1,
                               "Folder 'Tools' (" + H + ") has no item at position 7 now, nothing changed."},
                      WaitCase{"an mv behind one that shortened the folder refuses a position gone",
                               {"rm", H, "6", "7"},
                               {"mv", H, "1", "7", "--to", F},
                               1,
                               "",
                               1,
                               "Folder 'Tools' (" + H + ") has no item at position 7 now, nothing changed."},
                      WaitCase{"an rm whose positions are still there goes on",
                               {"rm", H, "6", "7"},
                               {"rm", H, "1", "5"},
                               0,
                               menuSection(rootFolder, {U, F, G, H}) + menuSection(F, {V}) +
                                   menuSection(G, {W}) + "[" + H + "]\nItems = " + tool(0) + ";" + tool(2) +
                                   ";" + tool(3) + ";" + tool(4) + ";\n",
                               2,
                               ""}));

// The outline of phone, made now, with the line of entry taken out.
std::string outlineWithout(const PhoneRoot& phone, const std::string& entry) {
    CliRun made = cli(phone, {"export"});
    EXPECT_EQ(made.status, 0) << made.err;
    std::string kept;
    for (const std::string& line : linesOf(made.out)) {
        if (line.find("<" + entry + ">") == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

// An import works its change out before it takes the lock. Writer A is held once it has kept its
// version, before its renames; the import, started then, plans on the files A has not changed yet and
// waits for the lock. Once A has landed, the import must plan again on A's files.
struct ImportBehindCase {
    const char* what;
    std::vector<std::string> first; // A
    int status;                     // the import's
    std::string tree;               // afterwards
    std::size_t versions;           // in the history afterwards
};

void PrintTo(const ImportBehindCase& c, std::ostream* out) {
    *out << c.what;
}

class ImportBehindAWriter : public ::testing::TestWithParam<ImportBehindCase> {};

// Attic, a folder no folder lists, so no outline speaks for it.
const std::string Attic = "a771c000-0000-4000-8000-000000000001";
const std::string atticTree = menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {W}) +
                              menuSection(Attic, {tool(0)});

TEST_P(ImportBehindAWriter, PlansAgainOnTheFilesTheWriterLeft) {
    const ImportBehindCase& c = GetParam();
    PhoneRoot phone;
    layPhone(phone);
    phone.write(kInstalledDBPath, registryRecord(V, "Notes", 3) + registryRecord(tool(0), "Tool 0", 3) +
                                      registryRecord(tool(1), "Tool 1", 3));
    phone.write(kUserRegistryPath, registryRecord(G, "Música", 1) + registryRecord(Attic, "Attic", 1));
    phone.write(kMenuTreePath, atticTree);
    // The import takes Notes out of Games.
    phone.write("/outline", outlineWithout(phone, V));
    std::string outline = phone.at("/outline");
    HeldWriter a(phone, c.first, "after-fsync:*/.velmora/history");
    ASSERT_TRUE(a.held()) << finishCli(a.process).err;
    CliProcess import = startBehind(phone, {"import", outline});
    CliRun ranA = a.go();
    ASSERT_EQ(ranA.status, 0) << ranA.err;
    CliRun ranImport = finishCli(import);
    EXPECT_EQ(ranImport.status, c.status) << ranImport.err;
    EXPECT_EQ(phone.read(kMenuTreePath), c.tree);
    EXPECT_EQ(linesOf(cli(phone, {"history"}).out).size(), c.versions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportBehindAWriter,
    ::testing::Values(
        ImportBehindCase{"an add to the folder it changes makes it stale: refused, the add kept",
                         {"add", F, tool(1)},
                         1,
                         menuSection(rootFolder, {U, F, G}) + menuSection(F, {V, tool(1)}) +
                             menuSection(G, {W}) + menuSection(Attic, {tool(0)}),
                         1},
        ImportBehindCase{"an add to a folder it does not speak for: made on the add's files",
                         {"add", Attic, tool(1)},
                         0,
                         menuSection(rootFolder, {U, F, G}) + menuSection(F, {}) + menuSection(G, {W}) +
                             menuSection(Attic, {tool(0), tool(1)}),
                         2}));

// What changes nothing takes no lock: an outline as the menu stands goes through while another writer
// holds the lock and would keep it waiting. A dry run of one that changes something is refused as its
// change would be.
TEST(ImportBehindAWriter, AnImportThatChangesNothingDoesNotWaitForTheLock) {
    PhoneRoot phone;
    layPhone(phone);
    phone.write("/unchanged", outlineWithout(phone, Nobody));
    phone.write("/without-notes", outlineWithout(phone, V));
    HeldWriter a(phone, {"add", F, U}, "after-fsync:*/.velmora/history");
    ASSERT_TRUE(a.held()) << finishCli(a.process).err;
    CliRun unchanged = cli(phone, {"import", phone.at("/unchanged")}, {"VELMORA_LOCK_WAIT=0"});
    EXPECT_EQ(unchanged.status, 0) << unchanged.err;
    CliRun tried = cli(phone, {"import", "--dry-run", phone.at("/without-notes")}, {"VELMORA_LOCK_WAIT=0"});
    EXPECT_EQ(tried.status, 1) << tried.err;
    EXPECT_NE(tried.err.find("Another program is changing the menu"), std::string::npos) << tried.err;
    ASSERT_EQ(a.go().status, 0);
}

// A repair works its mends out before it takes the lock, as an import does. Writer A is held once it
// has kept its version, before its renames; the repair, started then, plans on the files A has not
// changed yet (Attic, which no folder lists, is to be put back) and waits for the lock. Once A has
// landed it must plan again on A's files: the mends come out as those of a repair run after A alone.
struct RepairBehindCase {
    const char* what;
    std::vector<std::string> first; // A
};

void PrintTo(const RepairBehindCase& c, std::ostream* out) {
    *out << c.what;
}

class RepairBehindAWriter : public ::testing::TestWithParam<RepairBehindCase> {};

void layAttic(const PhoneRoot& phone) {
    layPhone(phone);
    phone.write(kInstalledDBPath, registryRecord(V, "Notes", 3) + registryRecord(tool(0), "Tool 0", 3) +
                                      registryRecord(tool(1), "Tool 1", 3));
    phone.write(kUserRegistryPath, registryRecord(G, "Música", 1) + registryRecord(Attic, "Attic", 1));
    phone.write(kMenuTreePath, atticTree);
}

TEST_P(RepairBehindAWriter, PlansAgainOnTheFilesTheWriterLeft) {
    const RepairBehindCase& c = GetParam();
    PhoneRoot phone, alone;
    layAttic(phone);
    layAttic(alone);
    ASSERT_EQ(cli(alone, c.first).status, 0);
    CliRun after = cli(alone, {"repair"});
    ASSERT_EQ(after.status, 0) << after.err;

    HeldWriter a(phone, c.first, "after-fsync:*/.velmora/history");
    ASSERT_TRUE(a.held()) << finishCli(a.process).err;
    CliProcess repair = startBehind(phone, {"repair"});
    ASSERT_EQ(a.go().status, 0);
    CliRun ran = finishCli(repair);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, after.out);
    EXPECT_EQ(phone.read(kMenuTreePath), alone.read(kMenuTreePath));
    EXPECT_EQ(phone.read(kUserRegistryPath), alone.read(kUserRegistryPath));
    EXPECT_EQ(linesOf(cli(phone, {"history"}).out).size(), linesOf(cli(alone, {"history"}).out).size());
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairBehindAWriter,
                         ::testing::Values(
                             RepairBehindCase{
                                 "an add that lists the folder to put back leaves it where the add put it",
                                 {"add", F, Attic}},
                             RepairBehindCase{"a mkdir: the new folder is kept", {"mkdir", G, "Fresh"}},
                             RepairBehindCase{"an add elsewhere: both made", {"add", G, tool(1)}}));

// A repair that mends nothing takes no lock: it goes through while another writer holds the lock. A dry
// run of one that mends something is refused as the repair would be.
TEST(RepairBehindAWriter, ARepairThatMendsNothingDoesNotWaitForTheLock) {
    PhoneRoot sound, damaged;
    layAttic(sound);
    layAttic(damaged);
    ASSERT_EQ(cli(sound, {"repair"}).status, 0);
    std::string mended = sound.read(kMenuTreePath);
    {
        HeldWriter a(sound, {"add", F, U}, "after-fsync:*/.velmora/history");
        ASSERT_TRUE(a.held()) << finishCli(a.process).err;
        CliRun again = cli(sound, {"repair"}, {"VELMORA_LOCK_WAIT=0"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(sound.read(kMenuTreePath), mended);
        ASSERT_EQ(a.go().status, 0);
    }
    HeldWriter a(damaged, {"add", F, U}, "after-fsync:*/.velmora/history");
    ASSERT_TRUE(a.held()) << finishCli(a.process).err;
    CliRun tried = cli(damaged, {"repair", "--dry-run"}, {"VELMORA_LOCK_WAIT=0"});
    EXPECT_EQ(tried.status, 1) << tried.err;
    EXPECT_NE(tried.err.find("Another program is changing the menu"), std::string::npos) << tried.err;
    ASSERT_EQ(a.go().status, 0);
}

// A version kept for a change that was killed before it touched the files is no version: history does
// not list it, and undo takes back the change before it.
TEST(Versions, APhantomIsNeitherListedNorUndone) {
    PhoneRoot phone;
    layPhone(phone);
    ASSERT_EQ(cli(phone, {"add", "root", W}).status, 0);
    std::string tree = phone.read(kMenuTreePath);
    CliRun killed = cli(phone, {"rm", "root", "0"},
                        preloading(VELMORA_CALL_SHIM, {"VELMORA_KILL_AT=after-fsync:*/.velmora/history"}));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(phone.read(kMenuTreePath), tree);
    Lines history = linesOf(cli(phone, {"history"}).out);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find("\tadd 1 item to Main Menu"), std::string::npos) << history[0];
    CliRun undo = cli(phone, {"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "brought back version 1\n");
    EXPECT_EQ(phone.read(kMenuTreePath),
              menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {X}));
}

// The tree with one identifier put in another's place: an edit that keeps the file's size.
std::string sameSizeEdit(const PhoneRoot& p) {
    std::string tree = p.read(kMenuTreePath);
    return tree.replace(tree.find(U), U.size(), X);
}

// Gives the file a time of its own, long before any change of the test: a new time that no clock decides.
void setOwnTime(const std::string& path) {
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Another program's edit since the last change would be lost by an undo: it is refused, naming the file,
// until --force says to go on.
TEST(Versions, UndoAfterAnotherProgramsEditRefusesUnlessForced) {
    struct {
        const char* what;
        std::function<void(const PhoneRoot&)> edit;
        std::string named;
    } edits[] = {
        {"the tree written in place",
         [](const PhoneRoot& p) { p.write(kMenuTreePath, p.read(kMenuTreePath) + menuSection(W, {})); },
         "UserMenuTree was"},
        {"the tree replaced (sed -i)",
         [](const PhoneRoot& p) {
             ASSERT_EQ(std::system(("sed -i 's/Items = /Items =/' '" + p.at(kMenuTreePath) + "'").c_str()),
                       0);
         },
         "UserMenuTree was"},
        {"the tree written in place at the same size, with a new time",
         [](const PhoneRoot& p) {
             p.write(kMenuTreePath, sameSizeEdit(p));
             setOwnTime(p.at(kMenuTreePath));
         },
         "UserMenuTree was"},
        {"a tree of the same size renamed in, with a new time",
         [](const PhoneRoot& p) {
             p.write("/fresh-tree", sameSizeEdit(p));
             setOwnTime(p.at("/fresh-tree"));
             ASSERT_EQ(std::rename(p.at("/fresh-tree").c_str(), p.at(kMenuTreePath).c_str()), 0);
         },
         "UserMenuTree was"},
        {"UserRegistry written in place",
         [](const PhoneRoot& p) {
             p.write(kUserRegistryPath, p.read(kUserRegistryPath) + registryRecord(X, "Extra", 2));
         },
         "UserRegistry was"},
        {"both",
         [](const PhoneRoot& p) {
             p.write(kMenuTreePath, p.read(kMenuTreePath) + menuSection(W, {}));
             p.write(kUserRegistryPath, p.read(kUserRegistryPath) + registryRecord(X, "Extra", 2));
         },
         "UserMenuTree and UserRegistry were"}};
    for (const auto& e : edits) {
        PhoneRoot phone;
        layPhone(phone);
        ASSERT_EQ(cli(phone, {"add", "root", W}).status, 0);
        e.edit(phone);
        std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"undo"}, {"undo", "1"}}) {
            CliRun refused = cli(phone, args);
            EXPECT_EQ(refused.status, 1) << e.what;
            EXPECT_EQ(refused.err,
                      "velmora-cli: " + e.named +
                          " changed by another program since the last change, nothing undone; --force "
                          "undoes anyway.\n")
                << e.what;
            EXPECT_EQ(phone.read(kMenuTreePath), tree) << e.what;
            EXPECT_EQ(phone.read(kUserRegistryPath), registry) << e.what;
        }
        CliRun forced = cli(phone, {"undo", "--force"});
        EXPECT_EQ(forced.status, 0) << e.what << ": " << forced.err;
        EXPECT_EQ(phone.read(kMenuTreePath),
                  menuSection(rootFolder, {U, F, G}) + menuSection(F, {V}) + menuSection(G, {X}))
            << e.what;
    }
}

// Two phones whose versions share one folder: each lists and takes back only its own.
TEST(Versions, PhonesSharingAHistoryKeepToTheirOwn) {
    PhoneRoot a, b, shared;
    layPhone(a);
    layPhone(b);
    b.write(kMenuTreePath, menuSection(rootFolder, {U}) + menuSection(F, {}));
    const std::vector<std::string> env{"VELMORA_HISTORY=" + shared.dir()};
    std::string treeA = a.read(kMenuTreePath), registryA = a.read(kUserRegistryPath);
    std::string treeB = b.read(kMenuTreePath), registryB = b.read(kUserRegistryPath);
    ASSERT_EQ(cli(a, {"add", "root", W}, env).status, 0);
    ASSERT_EQ(cli(b, {"add", F, V}, env).status, 0);
    ASSERT_EQ(cli(a, {"rm", "root", "0"}, env).status, 0);
    ASSERT_EQ(cli(b, {"mkdir", "root", "Travel"}, env).status, 0);
    Lines historyA = linesOf(cli(a, {"history"}, env).out), historyB = linesOf(cli(b, {"history"}, env).out);
    ASSERT_EQ(historyA.size(), 2u);
    ASSERT_EQ(historyB.size(), 2u);
    EXPECT_EQ(historyA[0].substr(0, 2), "3\t");
    EXPECT_EQ(historyA[1].substr(0, 2), "1\t");
    EXPECT_EQ(historyB[0].substr(0, 2), "4\t");
    EXPECT_EQ(cli(a, {"undo", "4"}, env).status, 1) << "B's version is none of A's";
    std::string madeB = b.read(kMenuTreePath), madeRegistryB = b.read(kUserRegistryPath);
    ASSERT_EQ(cli(a, {"undo"}, env).status, 0);
    ASSERT_EQ(cli(a, {"undo"}, env).status, 0);
    EXPECT_EQ(a.read(kMenuTreePath), treeA);
    EXPECT_EQ(a.read(kUserRegistryPath), registryA);
    EXPECT_EQ(b.read(kMenuTreePath), madeB) << "A's undos leave B alone";
    EXPECT_EQ(b.read(kUserRegistryPath), madeRegistryB);
    ASSERT_EQ(cli(b, {"undo"}, env).status, 0);
    ASSERT_EQ(cli(b, {"undo"}, env).status, 0);
    EXPECT_EQ(b.read(kMenuTreePath), treeB);
    EXPECT_EQ(b.read(kUserRegistryPath), registryB);
}

// A change another phone's writer left unfinished in the shared history is that phone's to finish: a
// change of this phone leaves it alone, and the other phone's next writer finishes it.
TEST(Versions, APhoneLeavesAnotherPhonesUnfinishedChangeAlone) {
    PhoneRoot a, b, shared;
    layPhone(a);
    layPhone(b);
    const std::vector<std::string> env{"VELMORA_HISTORY=" + shared.dir()};
    std::vector<std::string> killing = preloading(VELMORA_CALL_SHIM, env);
    killing.push_back("VELMORA_KILL_AT=after-fsync:*/am/UserRegistry");
    ASSERT_EQ(cli(b, {"mkdir", "root", "Travel"}, killing).status, 128 + SIGKILL);
    auto pending = [&] {
        Lines names = shared.list("");
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind(".new-", 0) == 0; });
    };
    ASSERT_EQ(pending(), 1);
    ASSERT_EQ(cli(a, {"add", "root", W}, env).status, 0);
    EXPECT_EQ(pending(), 1) << "A's change left B's record alone";
    EXPECT_EQ(linesOf(cli(a, {"history"}, env).out).size(), 1u);
    EXPECT_EQ(nextWriter(b, env).status, 1);
    EXPECT_EQ(pending(), 0);
    EXPECT_NE(b.read(kMenuTreePath).find(T), std::string::npos) << "B's mkdir finished";
    Lines historyB = linesOf(cli(b, {"history"}, env).out);
    ASSERT_EQ(historyB.size(), 1u);
    EXPECT_NE(historyB[0].find("\tcreate folder Travel in Main Menu"), std::string::npos);
}

// A numbered folder in the history that is no version neither blocks a change nor is taken for one.
TEST(Versions, AStrayNumberedFolderIsReportedAndPassedOver) {
    PhoneRoot phone;
    layPhone(phone);
    ASSERT_EQ(cli(phone, {"add", "root", W}).status, 0);
    phone.write(kHistory + "/2/UserMenuTree", "x\n");
    phone.write(kHistory + "/5", "a file\n");
    CliRun second = cli(phone, {"rm", "root", "0"});
    EXPECT_EQ(second.status, 0) << second.err;
    CliRun history = cli(phone, {"history"});
    EXPECT_EQ(history.status, 0);
    Lines listed = linesOf(history.out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].substr(0, 2), "6\t") << "the next number after every numbered name";
    EXPECT_EQ(listed[1].substr(0, 2), "1\t");
    const std::string dir = phone.at(kHistory);
    EXPECT_EQ(history.err, "velmora-cli: " + dir +
                               "/2 is no version (it holds no description), skipped\n"
                               "velmora-cli: " +
                               dir + "/5 is no version (it is no folder), skipped\n");
    EXPECT_EQ(phone.read(kHistory + "/2/UserMenuTree"), "x\n") << "what is not ours is left alone";
    EXPECT_EQ(cli(phone, {"undo"}).out, "brought back version 6\n");
}

// What a prune killed on its way left, and a numbered folder left empty by one of an older velmora,
// go with the next change's prune; another phone's leftovers stay.
TEST(Versions, APruneClearsWhatKilledPrunesLeft) {
    PhoneRoot phone;
    layPhone(phone);
    ASSERT_EQ(cli(phone, {"add", "root", W}).status, 0);
    ASSERT_EQ(cli(phone, {"rm", "root", "0"}).status, 0);
    fs::create_directories(phone.at(kHistory + "/3"));
    phone.write(kHistory + "/.old-1/UserRegistry", "half emptied\n");
    phone.write(kHistory + "/.old-7/about", "when 5\nchange add 1 item to X\nphone /another/UserMenuTree\n");
    CliRun run = cli(phone, {"add", "root", U}, {"VELMORA_HISTORY_KEEP=1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(phone.list(kHistory), (Lines{".old-7", "4"}));
    EXPECT_EQ(linesOf(cli(phone, {"history"}).out).size(), 1u);
}

// A history count that is no number is no safe guess: every change is refused, naming the value.
TEST(Versions, AHistoryKeepThatIsNoNumberRefusesTheChange) {
    PhoneRoot phone;
    layPhone(phone);
    std::string tree = phone.read(kMenuTreePath);
    for (std::string keep : {"abc", "-1", "5 ", "2.5", "0x10", "1000001", "99999999999999999999"}) {
        CliRun run = cli(phone, {"add", "root", W}, {"VELMORA_HISTORY_KEEP=" + keep});
        EXPECT_EQ(run.status, 1) << keep;
        EXPECT_EQ(run.err, "velmora-cli: VELMORA_HISTORY_KEEP is \"" + keep +
                               "\", not a number of versions from 0 to 1000000, nothing changed.\n");
        EXPECT_EQ(phone.read(kMenuTreePath), tree) << keep;
    }
    EXPECT_TRUE(phone.list(kHistory).empty());
    for (std::string keep : {"", "0", "1000000"})
        EXPECT_EQ(cli(phone, {"add", "root", W}, {"VELMORA_HISTORY_KEEP=" + keep}).status, 0) << keep;
}

// When the tree cannot take its new content after UserRegistry did, UserRegistry is put back: with the
// history on and with it off.
TEST(Contracts, ATreeThatCannotBeReplacedLeavesNoNewRegistryBesideIt) {
    for (const char* keep : {"0", "20"}) {
        PhoneRoot phone;
        layPhone(phone);
        makeArchive(phone.dir() + "/b.tar");
        std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
        struct stat before;
        stat(phone.at(kUserRegistryPath).c_str(), &before);
        CliRun run = cli(phone, {"restore", phone.dir() + "/b.tar"},
                         preloading(VELMORA_CALL_SHIM, {"VELMORA_FAIL_AT=rename:*/am/UserMenuTree",
                                                        std::string("VELMORA_HISTORY_KEEP=") + keep}));
        EXPECT_EQ(run.status, 1) << keep;
        EXPECT_EQ(run.err, "velmora-cli: Write " + phone.at(kMenuTreePath) +
                               " failed: Input/output error, the file is unchanged.\n");
        EXPECT_EQ(phone.read(kMenuTreePath), tree) << keep;
        EXPECT_EQ(phone.read(kUserRegistryPath), registry) << keep;
        struct stat after;
        stat(phone.at(kUserRegistryPath).c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the very file is back";
        EXPECT_TRUE(linesOf(cli(phone, {"history"}).out).empty()) << keep;
        expectNothingLeft(phone, keep);
    }
}

// An append whose close fails (a late write error) leaves the file as it was.
TEST(Contracts, AFailedCloseTakesTheAppendBack) {
    PhoneRoot phone;
    layPhone(phone);
    std::string tree = phone.read(kMenuTreePath), registry = phone.read(kUserRegistryPath);
    CliRun run = cli(phone, {"mkdir", "root", "Travel"},
                     preloading(VELMORA_CALL_SHIM, {"VELMORA_FAIL_AT=close:*/am/UserRegistry"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora-cli: Write " + phone.at(kUserRegistryPath) +
                           " failed: Input/output error, the file is unchanged.\n");
    EXPECT_EQ(phone.read(kUserRegistryPath), registry);
    EXPECT_EQ(phone.read(kMenuTreePath), tree);
    expectNothingLeft(phone, "failed close");
}

// An outline cut short by a read error is no outline: read as a stream, its first half alone would
// take the entries of the second out of their folders, forced past its missing sources.
TEST(Contracts, AnOutlineCutShortChangesNothing) {
    PhoneRoot phone;
    layPhone(phone);
    phone.write(kMenuTreePath, atticTree);
    CliRun made = cli(phone, {"export", phone.at("/outline.txt")});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string tree = phone.read(kMenuTreePath);
    CliRun run = cli(phone, {"import", "--force", phone.at("/outline.txt")},
                     preloading(VELMORA_CALL_SHIM, {"VELMORA_FAIL_AT=read:*/outline.txt"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: cannot read the outline " + phone.at("/outline.txt") +
                           " to its end: Input/output error, nothing changed\n");
    EXPECT_EQ(phone.read(kMenuTreePath), tree);
    EXPECT_TRUE(linesOf(cli(phone, {"history"}).out).empty());
}

// A script expects an item by the text ls prints for it, braced or otherwise odd.
TEST(Expect, TakesAnyItemAsLsPrintsIt) {
    PhoneRoot phone;
    layPhone(phone);
    const std::string braced = "{" + V + "}";
    phone.write(kMenuTreePath, menuSection(rootFolder, {U, braced, "x1", F}) + menuSection(F, {}));
    CliRun listed = cli(phone, {"ls", "root"});
    EXPECT_NE(listed.out.find("1\t" + braced + "\t"), std::string::npos) << listed.out;
    CliRun stale = cli(phone, {"rm", "root", "1", "--expect", "x1"});
    EXPECT_EQ(stale.status, 1) << stale.err;
    CliRun run = cli(phone, {"rm", "root", "2", "1", "--expect", "x1", braced});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(phone.read(kMenuTreePath), menuSection(rootFolder, {U, F}) + menuSection(F, {}));
}

} // namespace
