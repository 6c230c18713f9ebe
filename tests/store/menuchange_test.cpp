#include "check/nestingcheck.h"
#include "menuchange.h"
#include "storetest.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::string Outer = "0a0a0a0a-0000-4000-8000-000000000001";
const std::string Inner = "0a0a0a0a-0000-4000-8000-000000000002";

class LongLivedStore : public StoreTest {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(F, "Games", 1));
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath, sectionOf(rootFolder, U + ";" + F) + sectionOf(F, ""));
    }
    // uuidgen, answering id.
    void uuidgenSays(const std::string& id) {
        root.write("/bin/uuidgen", "#!/bin/sh\necho " + id + "\n");
        chmod(root.at("/bin/uuidgen").c_str(), 0755);
    }
};

// The window's store lives as long as the window. A change it makes is decided on the files as they are
// once it holds the lock: here another program (a store of its own, as velmora-cli makes) made Outer and
// Inner inside it meanwhile, and moving Outer into Inner would put it inside itself.
TEST_F(LongLivedStore, RefusesToMoveAFolderMadeMeanwhileIntoItsOwnChild) {
    ScopedEnv path("PATH", root.at("/bin") + ":/usr/bin:/bin");
    auto window = openStore();
    {
        MenuStore script(phonePath(kMenuTreePath));
        uuidgenSays(Outer);
        ASSERT_TRUE(script.newFolder("Outer")) << script.lastError;
        script.currentFolder = Outer;
        uuidgenSays(Inner);
        ASSERT_TRUE(script.newFolder("Inner")) << script.lastError;
    }
    std::string before = tree();
    takeLog();
    window->currentFolder = Inner;
    EXPECT_FALSE(window->moveItems({2}, rootFolder, {Outer}));
    EXPECT_EQ(window->lastError,
              "Folder 'Outer' (" + Outer + ") would end up inside itself, nothing changed.");
    EXPECT_EQ(tree(), before);
    // The only catalogue read again is the one whose file changed.
    std::string log = takeLog();
    EXPECT_EQ(log.rfind("Reading " + root.at(kUserRegistryPath) + "..ok\n", 0), 0u) << log;
    EXPECT_EQ(log.find("Reading " + root.at(kSysRegistryPath)), std::string::npos) << log;
    std::vector<RegistryEntry> folders;
    int count = 0;
    window->currentFolder = rootFolder;
    window->listFolders(folders, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(folders[1].name, "Outer") << "the window lists what the files hold now";
}

// A change whose catalogues did not change reads none of them again.
TEST_F(LongLivedStore, ReadsNoCatalogueThatDidNotChange) {
    auto window = openStore();
    ASSERT_TRUE(window->addItem(U)) << window->lastError;
    std::string log = takeLog();
    EXPECT_EQ(log.find("Reading "), std::string::npos) << log;
}

// The tree is read once whatever its depth: a chain of folders each inside the one before, 20,000 deep.
TEST_F(LongLivedStore, TheNestingCheckReadsADeepChainOnce) {
    const int depth = 20000;
    auto chain = [](int k) {
        char id[37];
        std::snprintf(id, sizeof id, "c0c0c0c0-0000-4000-8000-%012d", k);
        return std::string(id);
    };
    std::string registry, tree = sectionOf(rootFolder, chain(0) + ";" + F) + sectionOf(F, "");
    for (int k = 0; k < depth; ++k) {
        registry += section(chain(k), "Level " + std::to_string(k), 1);
        tree += sectionOf(chain(k), k + 1 < depth ? chain(k + 1) : "");
    }
    root.write(kUserRegistryPath, registry);
    root.write(kMenuTreePath, tree);
    ScopedEnv noVersions("VELMORA_HISTORY_KEEP", "0");
    auto store = openStore();
    store->currentFolder = chain(depth - 1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->addItem(chain(0))) << "the top of the chain into its bottom";
    auto refused = std::chrono::steady_clock::now();
    EXPECT_EQ(store->lastError,
              "Folder 'Level 0' (" + chain(0) + ") would end up inside itself, nothing changed.");
    store->currentFolder = F;
    EXPECT_TRUE(store->addItem(chain(0))) << store->lastError;
    auto added = std::chrono::steady_clock::now();
    auto ms = [](auto from, auto to) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    std::printf(
        "[ figures  ] nesting check on a chain %d deep (%zu bytes): refused in %lld ms, the add beside "
        "it (check and rewrite) in %lld ms\n",
        depth, tree.size(), ms(started, refused), ms(refused, added));
}

struct NestingCase {
    const char* what;
    std::string tree;
    std::string destination;
    std::vector<std::string> added;
    std::string found;
};

void PrintTo(const NestingCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderEndingInsideItself : public ::testing::TestWithParam<NestingCase> {};

// F, G and the root are folders, U and V are not.
TEST_P(FolderEndingInsideItself, FollowsOnlyFoldersDownTheTree) {
    const NestingCase& c = GetParam();
    std::istringstream in(c.tree);
    auto isFolder = [](const std::string& id) { return id == F || id == G || id == rootFolder; };
    EXPECT_EQ(folderEndingInsideItself(in, c.destination, c.added, isFolder), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Nesting, FolderEndingInsideItself,
    ::testing::Values(
        NestingCase{"the destination itself", "", F, {U, F}, F},
        NestingCase{"a folder holding the destination", sectionOf(F, U + ";" + G), G, {V, F}, F},
        NestingCase{"the first added that reaches it",
                    sectionOf(F, rootFolder) + sectionOf(G, rootFolder),
                    rootFolder,
                    {G, F},
                    G},
        NestingCase{"an application between is not followed", sectionOf(F, U) + sectionOf(U, G), G, {F}, ""},
        NestingCase{"the first item line after the header counts",
                    "[" + F + "]\n[" + V + "]\nItems = " + G + "\n",
                    G,
                    {F},
                    F},
        NestingCase{"a loop in the tree ends", sectionOf(F, G) + sectionOf(G, F), rootFolder, {F}, ""},
        NestingCase{"a folder the tree has no section for", sectionOf(G, U), rootFolder, {F}, ""}));

} // namespace

namespace {

// A change on a context of its own, with no store: the phone's menu files, its history, and where
// the change's outcome goes.
class ChangeOnItsContext : public StoreTest {
protected:
    void SetUp() override {
        root.write(kUserRegistryPath, "");
        root.write(kMenuTreePath, sectionOf(rootFolder, U));
        root.write("/tmp/.keep", "");
    }
    ChangeContext context() {
        return {root.at(kMenuTreePath),
                root.at(kUserRegistryPath),
                root.at("/tmp"),
                versions,
                [] {},
                {},
                [this](const std::string& line, StoreRefusal why) {
                    refused.push_back(line);
                    error = line;
                    refusal = why;
                    return false;
                },
                error,
                refusal,
                change};
    }

    MenuVersions versions{root.at("/ezx_user/.velmora/history"), root.at(kMenuTreePath)};
    std::string error, change;
    StoreRefusal refusal = StoreRefusal::None;
    std::vector<std::string> refused;
};

// Asked to write a file that is neither menu file, a change refuses and says so, and writes nothing.
TEST_F(ChangeOnItsContext, RefusesAFileThatIsNoMenuFile) {
    const std::vector<std::string> before = root.menuFiles();
    {
        MenuChange made(context());
        ASSERT_TRUE(made.held()) << error;
        EXPECT_EQ(made.state(), MenuChange::State::Open);
        EXPECT_FALSE(made.replace(phonefile::kSysRegistry, NewContent{true, {}}));
        EXPECT_FALSE(made.append("InstalledDB", "x"));
    }
    EXPECT_EQ(refused,
              (std::vector<std::string>{"SysRegistry is no menu file a change writes, nothing changed.",
                                        "InstalledDB is no menu file a change writes, nothing changed."}));
    EXPECT_EQ(refusal, StoreRefusal::Other);
    EXPECT_EQ(root.menuFiles(), before);
}

// It goes Open, Prepared, Landed, and the tree is the new one only once it has landed.
TEST_F(ChangeOnItsContext, LandsThroughItsStates) {
    MenuChange made(context());
    ASSERT_EQ(made.state(), MenuChange::State::Open) << error;
    const std::string fresh = sectionOf(rootFolder, V);
    auto write = [&fresh](std::streambuf& out) {
        return out.sputn(fresh.data(), static_cast<std::streamsize>(fresh.size())) ==
               static_cast<std::streamsize>(fresh.size());
    };
    ASSERT_TRUE(made.replace(phonefile::kMenuTree, NewContent{false, write})) << error;
    EXPECT_EQ(made.state(), MenuChange::State::Prepared);
    EXPECT_EQ(tree(), sectionOf(rootFolder, U)) << "prepared, not landed";
    ASSERT_TRUE(made.commit("replace the tree")) << error;
    EXPECT_EQ(made.state(), MenuChange::State::Landed);
    EXPECT_EQ(tree(), fresh);
    EXPECT_EQ(change, "replace the tree");
}

} // namespace
