#include "clirun.h"
#include "durable/uniquefd.h"
#include "format/tararchive.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kAm = "/ezx_user/download/appwrite/am";
const std::string kHistory = "/ezx_user/.velmora/history";
const std::string treeMember = std::string(kMenuTreePath).substr(1);
const std::string registryMember = std::string(kUserRegistryPath).substr(1);

// The root holds Clock U and the folder Games F; Games holds Música G, the user's folder.
const std::string clean = menuSection(rootFolder, {U, F}) + menuSection(F, {G}) + menuSection(G, {});

// A member's header as the form writes it, claiming size bytes.
std::string tarHeader(const std::string& name, unsigned long long size, char type = '0') {
    tararchive::Header header;
    header.name = name;
    header.size = size;
    header.type = type;
    std::string block(tararchive::kBlock, '\0');
    EXPECT_TRUE(tararchive::encodeHeader(header, block.data()));
    return block;
}

// A whole member: its header, its content, the padding.
std::string tarMember(const std::string& name, const std::string& content, char type = '0') {
    return tarHeader(name, content.size(), type) + content +
           std::string(static_cast<std::size_t>(tararchive::paddingAfter(content.size())), '\0');
}

const std::string tarEnd(2 * tararchive::kBlock, '\0');

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
        root.write(kInstalledDBPath, registryRecord(V, "Notes", 3));
        root.write(kCardRegistryPath, registryRecord(W, "Sudoku", 5));
        root.write(kUserRegistryPath, registryRecord(G, "Música", 1));
        root.write(kMenuTreePath, clean);
    }
    std::vector<std::string> files() const { return root.menuFiles(); }
    // Every file of the history, with its content.
    std::vector<std::string> history() const {
        std::vector<std::string> kept;
        for (const std::string& version : root.list(kHistory))
            for (const std::string& name : root.list(kHistory + "/" + version))
                kept.push_back(version + "/" + name + ":" + root.read(kHistory + "/" + version + "/" + name));
        return kept;
    }
    // Writes pieces of bytes at their offsets into a new file at the fixed path; what lies between
    // them is a hole, which costs no disk.
    void writeSparse(const std::string& fixedPath, const std::vector<std::pair<off_t, std::string>>& pieces,
                     off_t size) const {
        UniqueFd fd(open(root.at(fixedPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_TRUE(fd.valid());
        for (const auto& [at, bytes] : pieces)
            ASSERT_EQ(pwrite(fd.get(), bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(ftruncate(fd.get(), size), 0);
    }

    PhoneRoot root;
};

struct OwnPath {
    const char* what;
    std::string path; // $ROOT stands for the phone's root
    std::string why;  // what the refusal says it is; $REAL stands for the root, links followed
};

void PrintTo(const OwnPath& c, std::ostream* out) {
    *out << c.what;
}

class BackupTarget : public Backup, public ::testing::WithParamInterface<OwnPath> {};

// A backup goes to a file the user names: never onto the phone's own files, the history or the folder
// the writers lock, however the path gets there.
TEST_P(BackupTarget, ThatIsTheStoresOwnIsRefusedAndNothingChanges) {
    ASSERT_EQ(runCli({"--quiet", "add", "root", V}).status, 0) << "a change, so the history holds a version";
    ASSERT_EQ(symlink(root.at(kMenuTreePath).c_str(), root.at("/tree-link").c_str()), 0);
    ASSERT_EQ(symlink(root.at(kAm).c_str(), root.at("/am-link").c_str()), 0);
    ASSERT_EQ(symlink(root.at(kHistory).c_str(), root.at("/history-link").c_str()), 0);
    std::vector<std::string> before = files(), kept = history(), am = root.list(kAm);
    std::string path = root.expand(GetParam().path);
    CliRun run = runCli({"--quiet", "backup", path});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    std::string why = root.expand(GetParam().why);
    if (std::size_t at = why.find("$REAL"); at != std::string::npos)
        why.replace(at, 5, std::filesystem::canonical(root.dir()).string());
    EXPECT_EQ(run.err,
              "velmora-cli: Cannot write the backup to " + path + ": " + why + ", no backup written.\n");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(history(), kept);
    EXPECT_EQ(root.list(kAm), am) << "nothing left beside the phone's files";
    EXPECT_EQ(runCli({"--quiet", "undo"}).status, 0) << "the change is still there to take back";
}

INSTANTIATE_TEST_SUITE_P(
    Own, BackupTarget,
    ::testing::Values(OwnPath{"the menu tree", "$ROOT" + kAm + "/UserMenuTree",
                              "it is the phone's menu tree ($ROOT" + kAm + "/UserMenuTree)"},
                      OwnPath{"a link to the menu tree", "$ROOT/tree-link",
                              "it is the phone's menu tree ($ROOT" + kAm + "/UserMenuTree)"},
                      OwnPath{"the menu tree through a link to its folder", "$ROOT/am-link/UserMenuTree",
                              "it is the phone's menu tree ($ROOT" + kAm + "/UserMenuTree)"},
                      OwnPath{"the menu tree spelt with a slash at its end", "$ROOT" + kAm + "/UserMenuTree/",
                              "it is the phone's menu tree ($ROOT" + kAm + "/UserMenuTree)"},
                      OwnPath{"UserRegistry", "$ROOT/am-link/UserRegistry",
                              "it is the phone's UserRegistry ($ROOT" + kAm + "/UserRegistry)"},
                      OwnPath{"SysRegistry", "$ROOT/usr/SYSqtapp/am/SysRegistry",
                              "it is the phone's SysRegistry ($ROOT/usr/SYSqtapp/am/SysRegistry)"},
                      OwnPath{"InstalledDB", "$ROOT" + kAm + "/InstalledDB",
                              "it is the phone's InstalledDB ($ROOT" + kAm + "/InstalledDB)"},
                      OwnPath{"CardRegistry", "$ROOT/mmc/mmca1/.system/java/CardRegistry",
                              "it is the phone's CardRegistry ($ROOT/mmc/mmca1/.system/java/CardRegistry)"},
                      OwnPath{"the folder that holds the tree", "$ROOT" + kAm,
                              "it is the folder that holds the menu tree ($REAL" + kAm + ")"},
                      OwnPath{"a link to that folder", "$ROOT/am-link/",
                              "it is the folder that holds the menu tree ($REAL" + kAm + ")"},
                      OwnPath{"the history", "$ROOT/history-link",
                              "it is the history folder $ROOT" + kHistory},
                      OwnPath{"a version's copy of the tree", "$ROOT" + kHistory + "/1/UserMenuTree",
                              "it lies in the history folder $ROOT" + kHistory},
                      OwnPath{"a new file in the history", "$ROOT/history-link/menu.tar",
                              "it lies in the history folder $ROOT" + kHistory}));

TEST_F(Backup, GoesWhereverElseTheUserNamesIt) {
    root.write("/backups/menu.tar", "last week's");
    ASSERT_EQ(symlink(root.at("/backups/menu.tar").c_str(), root.at("/link.tar").c_str()), 0);
    for (const std::string& path : {root.at("/menu.tar"), root.at("/ezx_user/download/appwrite/menu.tar"),
                                    root.at("/link.tar"), std::string("relative.tar")}) {
        CliRun run = runCli({"--quiet", "backup", path});
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
    }
    EXPECT_EQ(root.read("/backups/menu.tar").substr(0, treeMember.size()), treeMember)
        << "a link is followed to where it points, as every replacement does";
    ::unlink("relative.tar");
}

// A backup killed on its way leaves its fresh archive beside the target; the next backup to that
// target removes what no living writer holds, and nothing else.
TEST_F(Backup, ClearsWhatAKilledBackupLeftBesideItsTarget) {
    const std::vector<std::string> abandoned = {"/out/.menu.tar.velmora-Ab12Cd",
                                                "/out/.menu.tar.velmora-000000"};
    const std::vector<std::string> others = {"/out/.menu.tar.velmora-Ab12C", "/out/.other.tar.velmora-Ab12Cd",
                                             "/out/menu.tar.velmora-Ab12Cd", "/out/.menu.tar.velmora-Held00"};
    for (const std::string& path : abandoned)
        root.write(path, "a whole archive, almost");
    for (const std::string& path : others)
        root.write(path, "someone's");
    UniqueFd living(open(root.at(others.back()).c_str(), O_RDONLY));
    ASSERT_EQ(flock(living.get(), LOCK_EX), 0);

    CliRun run = runCli({"--quiet", "backup", root.at("/out/menu.tar")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& path : abandoned)
        EXPECT_EQ(root.read(path), "<missing>") << path;
    for (const std::string& path : others)
        EXPECT_EQ(root.read(path), "someone's") << path;
    std::vector<std::string> left = root.list("/out");
    EXPECT_EQ(left.size(), others.size() + 1) << "the archive and the others";
}

// Started, then waited for; a run still going after half a minute is killed, so that a restore that blocks
// fails this test instead of hanging it. The result is what the run answered, not how long it took.
CliRun finishOrKill(CliProcess& process) {
    for (int tick = 0; tick < 300 && !cliEnded(process); ++tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!cliEnded(process))
        kill(process.pid, SIGKILL);
    return finishCli(process);
}

TEST_F(Backup, RestoreRefusesWhatIsNoRegularFileWithoutWaitingForIt) {
    ASSERT_EQ(mkfifo(root.at("/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(root.at("/fifo").c_str(), root.at("/fifo-link").c_str()), 0);
    root.write("/folder/menu.tar", "");
    std::vector<std::string> before = files();
    for (const std::string& path :
         {root.at("/fifo"), root.at("/fifo-link"), root.at("/folder"), std::string("/dev/zero")}) {
        CliProcess process = startCli({"--quiet", "restore", path});
        CliRun run = finishOrKill(process);
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.err, "velmora-cli: The backup " + path + " is not a regular file, nothing changed.\n");
        EXPECT_EQ(files(), before) << path;
    }
    EXPECT_EQ(root.list(kHistory), std::vector<std::string>{});
}

// A member's declared size is what the archive claims, not what it holds: a sparse archive claims
// a gigabyte and costs a few kilobytes of disk. Restore keeps only the tree and UserRegistry, each
// refused above what a menu file may be, holds them on disk, and skips every other member unread.
TEST_F(Backup, RestoreInLittleMemoryOfAnArchiveThatClaimsAGigabyte) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves more address space than the limit allows: the same runs, unlimited.
    const std::string littleMemory = "true";
#else
    const std::string littleMemory = "ulimit -v 262144";
#endif
    const off_t gigabyte = off_t{1} << 30, block = static_cast<off_t>(tararchive::kBlock);
    std::string restored = menuSection(rootFolder, {F}) + menuSection(F, {}), registry = "[restored]\n";
    std::vector<std::string> before = files();

    writeSparse("/big-tree.tar", {{0, tarHeader(treeMember, static_cast<unsigned long long>(gigabyte))}},
                block + gigabyte + 2 * block);
    CliRun big = runCliUnder(littleMemory, {"--quiet", "restore", root.at("/big-tree.tar")});
    EXPECT_EQ(big.status, 1) << big.err;
    EXPECT_EQ(big.err, "velmora-cli: The backup " + root.at("/big-tree.tar") +
                           " cannot be used: " + treeMember +
                           " claims 1073741824 bytes, more than a menu file may have (268435456); nothing "
                           "changed.\n");
    EXPECT_EQ(files(), before);

    std::string rest = tarMember(treeMember, restored) + tarMember(registryMember, registry) + tarEnd;
    writeSparse("/big-system.tar",
                {{0, tarHeader("usr/SYSqtapp/am/SysRegistry", static_cast<unsigned long long>(gigabyte))},
                 {block + gigabyte, rest}},
                block + gigabyte + static_cast<off_t>(rest.size()));
    CliRun skipped = runCliUnder(littleMemory, {"--quiet", "restore", root.at("/big-system.tar")});
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(root.read(kMenuTreePath), restored);
    EXPECT_EQ(root.read(kUserRegistryPath), registry);
    EXPECT_EQ(root.read(kSysRegistryPath), before[1]) << "the system's catalogues are never written";
}

// Only regular files under exactly the phone's paths come back: a link, a device, a folder, a name
// that climbs or starts at "/" is never the tree, and a tree larger than any menu file is refused
// before it is read.
TEST_F(Backup, RestoreTakesOnlyTheTreeAsARegularFileOfItsOwnName) {
    std::vector<std::string> before = files();
    struct {
        const char* what;
        std::string members;
        std::string why;
    } cases[] = {
        {"the tree as a link", tarMember(treeMember, clean, '2'), "holds no menu tree with a root section"},
        {"the tree as a device", tarMember(treeMember, clean, '3'), "holds no menu tree with a root section"},
        {"the tree as a folder", tarMember(treeMember, "", '5'), "holds no menu tree with a root section"},
        {"a climbing name", tarMember("x/../" + treeMember, clean), "holds no menu tree with a root section"},
        {"an absolute name", tarMember("/" + treeMember, clean), "holds no menu tree with a root section"},
        {"a tree larger than a menu file may be", tarHeader(treeMember, 268435457),
         "cannot be used: " + treeMember + " claims 268435457 bytes, more than a menu file may have"},
    };
    for (const auto& c : cases) {
        root.write("/odd.tar", c.members + tarEnd);
        CliRun run = runCli({"--quiet", "restore", root.at("/odd.tar")});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(files(), before) << c.what;
    }
    // As tar unpacks it, the later of two members of one name is the one that stays.
    std::string second = menuSection(rootFolder, {F}) + menuSection(F, {});
    root.write("/twice.tar",
               tarMember(treeMember, clean + "[more]\n") + tarMember(treeMember, second) + tarEnd);
    CliRun twice = runCli({"--quiet", "restore", root.at("/twice.tar")});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(root.read(kMenuTreePath), second);
}

// The members restore keeps wait in the temporary folder; when they cannot, nothing changes.
TEST_F(Backup, RestoreThatCannotHoldTheMembersChangesNothing) {
    std::string archive = root.at("/menu.tar");
    root.write("/menu.tar", tarMember(treeMember, clean + std::string(4096, '\n')) + tarEnd);
    ASSERT_EQ(runCli({"--quiet", "mkdir", "root", "Travel"}).status, 0);
    std::vector<std::string> before = files(), kept = history();
    std::string refusal = "velmora-cli: Cannot hold the members of the backup " + archive + " in " +
                          root.at("/tmp") + ", nothing changed.\n";
    CliRun full = runCliUnder("trap '' XFSZ; ulimit -f 2", {"--quiet", "restore", archive});
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(full.err, refusal) << "a full disk";
    std::filesystem::remove_all(root.at("/tmp"));
    ASSERT_TRUE(root.write("/tmp", "a regular file where the folder should be"));
    CliRun noFolder = runCli({"--quiet", "restore", archive});
    EXPECT_EQ(noFolder.status, 1) << noFolder.err;
    EXPECT_EQ(noFolder.err, refusal) << "no temporary folder";
    EXPECT_EQ(files(), before);
    EXPECT_EQ(history(), kept);
}

// Deleting the phone's own UserRegistry would lose every folder the user made: a backup without one
// brings back the tree alone, and says so.
TEST_F(Backup, RestoreOfABackupWithoutUserRegistryKeepsThePhonesOwn) {
    root.write("/tree-only.tar", tarMember(treeMember, clean) + tarEnd);
    ASSERT_EQ(runCli({"--quiet", "mkdir", "root", "Travel"}).status, 0);
    std::string registry = root.read(kUserRegistryPath);
    ASSERT_NE(registry.find("Travel"), std::string::npos);

    CliRun run = runCli({"--quiet", "restore", root.at("/tree-only.tar")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "velmora-cli: " + root.at("/tree-only.tar") +
                           " has no UserRegistry; the phone's own is kept\n");
    EXPECT_EQ(root.read(kMenuTreePath), clean);
    EXPECT_EQ(root.read(kUserRegistryPath), registry);
    ASSERT_EQ(runCli({"--quiet", "undo"}).status, 0);
    EXPECT_NE(runCli({"--quiet", "folders", "root"}).out.find("\tTravel\n"), std::string::npos)
        << "the restore is taken back like any change";
}

} // namespace
