/*
 * Checks the history that the store keeps of its menu files through undo, bringBack and
 * versionReport. Changes made with addItem, removeItem, newFolder and moveItem each leave a
 * numbered version holding the files as they were before the change. The fixture lays the starting
 * tree and registries under the test's root, and a test then opens a store on them, makes changes
 * and compares whole files byte for byte. Other tests look at the versions on disk, through their
 * links and inodes, and at changes refused because no version could be kept.
 */
#include "storetest.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main menu holds U and F, and F holds V. Undo is compared with this exact text, so spacing
// and line feeds count.
const std::string tree0 =
    "[" + rootFolder + "]\nItems = " + U + ";" + F + "\n[" + F + "]\nItems = " + V + "\n";
const std::string registry0 = section(F, "Games", 1) + section(V, "Notes", 3);

class Versions : public StoreTest {
protected:
    Versions() {
        root.write(kMenuTreePath, tree0);
        root.write(kUserRegistryPath, registry0);
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(W, "Sudoku", 2));
    }
    // Gives one "number change" string for each version, in the order of list(), which the tests
    // expect to be newest first.
    std::vector<std::string> changes(const MenuStore& store) const {
        std::vector<std::string> listed;
        for (const MenuVersion& version : store.versions.list())
            listed.push_back(std::to_string(version.number) + " " + version.change);
        return listed;
    }
};

TEST_F(Versions, ThreeChangesThenThreeUndosGiveBackTheFilesByteForByte) {
    // With this script found first on PATH, the folder made below gets the identifier G, so the
    // test can look it up by name later.
    root.write("/bin/uuidgen", "#!/bin/sh\necho " + G + "\n");
    chmod(root.at("/bin/uuidgen").c_str(), 0755);
    ScopedEnv path("PATH", root.at("/bin") + ":/usr/bin:/bin");
    auto store = openStore();
    store->currentFolder = F;
    ASSERT_TRUE(store->addItems({U, W})) << store->lastError;
    ASSERT_TRUE(store->removeItem(0)) << store->lastError;
    store->currentFolder = rootFolder;
    ASSERT_TRUE(store->newFolder("Music")) << store->lastError;
    // This is the state after change 3 and so also the state before the first undo, which becomes
    // version 4. That is why bringBack(4) must give it back.
    std::string tree3 = tree(), registry3 = root.read(kUserRegistryPath);
    EXPECT_EQ(changes(*store),
              (std::vector<std::string>{"3 create folder Music in Main Menu", "2 remove 1 item from Games",
                                        "1 add 2 items to Games"}));
    // The undos take back changes 3, 2 and 1 and are themselves kept as versions 4, 5 and 6. The
    // second undo steps past version 4 to change 2; it does not undo the first undo.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(store->undo()) << k << ": " << store->lastError;
    EXPECT_EQ(tree(), tree0);
    EXPECT_EQ(root.read(kUserRegistryPath), registry0);
    RegistryEntry music;
    EXPECT_FALSE(store->userRegistry->find(G, music)) << "the catalogue follows";
    EXPECT_EQ(changes(*store),
              (std::vector<std::string>{"6 undo add 2 items to Games", "5 undo remove 1 item from Games",
                                        "4 undo create folder Music in Main Menu",
                                        "3 create folder Music in Main Menu", "2 remove 1 item from Games",
                                        "1 add 2 items to Games"}));
    // Six versions are listed, yet the three changes are all undone, so a plain undo has nothing
    // left to take.
    EXPECT_FALSE(store->undo());
    EXPECT_EQ(store->lastError, "Nothing to undo in " + store->versions.dir() +
                                    "; undo NUMBER brings back the files as they were before version NUMBER "
                                    "(history lists them).");
    // An undo is a change like any other: the state before it can be brought back by its number.
    ASSERT_TRUE(store->bringBack(4)) << store->lastError;
    EXPECT_EQ(tree(), tree3);
    EXPECT_EQ(root.read(kUserRegistryPath), registry3);
    // Bringing back version 4 counts as a change that undo can take back, so the files return to
    // the state before it, tree0.
    ASSERT_TRUE(store->undo()) << store->lastError;
    EXPECT_EQ(tree(), tree0);
    EXPECT_FALSE(store->bringBack(99));
    EXPECT_EQ(tree(), tree0);
}

TEST_F(Versions, OnlyTheNewestAreKeptAndAnUnchangedFileCostsNoRoom) {
    ScopedEnv keep("VELMORA_HISTORY_KEEP", "3");
    auto store = openStore();
    // Adding W changes the tree but not the registry, so the versions can share one registry copy.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(store->addItem(W)) << store->lastError;
    std::vector<MenuVersion> kept = store->versions.list();
    ASSERT_EQ(kept.size(), 3u);
    // Numbers go on counting when old versions are dropped: five changes with three kept leave 5,
    // 4 and 3.
    EXPECT_EQ(kept.front().number, 5);
    EXPECT_EQ(kept.back().number, 3);
    struct stat registry;
    ASSERT_EQ(stat(store->versions.fileOf(5, "UserRegistry").c_str(), &registry), 0);
    // Versions 3, 4 and 5 name the same inode. A fourth link would mean that something else shares
    // it too.
    EXPECT_EQ(registry.st_nlink, 3u) << "one copy of the registry for the three versions";
    struct stat live;
    ASSERT_EQ(stat(root.at(kUserRegistryPath).c_str(), &live), 0);
    EXPECT_NE(live.st_ino, registry.st_ino) << "never a link to the live file";
    // Another program rewriting the tree in place leaves the versions as they were.
    std::ofstream(root.at(kMenuTreePath), std::ios::trunc) << "overwritten\n";
    std::ifstream version(store->versions.fileOf(5, "UserMenuTree"));
    std::string first;
    std::getline(version, first);
    EXPECT_EQ(first, "[" + rootFolder + "]");
}

// A replaced file is kept by a link to it only when nothing else can write it. A tree with a second name
// can be written through that name after the change: its version is a copy, which that leaves alone.
TEST_F(Versions, ATreeWithASecondNameKeepsAVersionThatWritingThroughThatNameLeavesAlone) {
    ASSERT_EQ(link(root.at(kMenuTreePath).c_str(), root.at("/second-name").c_str()), 0);
    auto store = openStore();
    ASSERT_TRUE(store->addItem(W)) << store->lastError;
    // This truncates the inode the tree had before the change. Had version 1 been a link to it,
    // the version would now read as this text instead of tree0.
    std::ofstream(root.at("/second-name"), std::ios::trunc) << "written through the second name\n";
    std::ifstream version(store->versions.fileOf(1, "UserMenuTree"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(version), {}), tree0);
    ASSERT_TRUE(store->undo()) << store->lastError;
    EXPECT_EQ(tree(), tree0);
}

TEST_F(Versions, AChangeWhoseVersionCannotBeKeptIsRefused) {
    root.write("/file", "a regular file where the history's folder would go");
    {
        // The override lasts only to the end of this block, so the second half of the test uses
        // the usual history folder.
        ScopedEnv history("VELMORA_HISTORY", root.at("/file/history"));
        auto store = openStore();
        EXPECT_FALSE(store->addItem(W));
        EXPECT_EQ(store->lastError, "Cannot keep a version of the menu in " + root.at("/file/history") +
                                        " (Not a directory), nothing changed.");
        EXPECT_EQ(takeLog(), store->lastError + "\n");
    }
    // A full disk: here no file may grow past 1 KiB. The tree's new files fit; the copy of the registry
    // that the version keeps does not.
    std::string registry = registry0;
    // Thirty characters of X and a six-digit number, from 100000 up, make identifiers of 36
    // characters that differ from record to record. The loop stops once the registry is larger
    // than 1024 bytes.
    for (int k = 0; registry.size() <= 1024; ++k)
        registry += section(X.substr(0, 30) + std::to_string(100000 + k), "Filler", 3);
    root.write(kUserRegistryPath, registry);
    auto store = openStore();
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with "File too large", which the store can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and checked later: a failed ASSERT here would return with the limit
    // still set for the whole process. The limit is lifted before the handler is put back.
    bool ok = store->addItem(W);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_NE(store->lastError.find("(File too large), nothing changed."), std::string::npos)
        << store->lastError;
    EXPECT_EQ(tree(), tree0);
    EXPECT_TRUE(store->versions.list().empty()) << "nothing half made is left";
    EXPECT_EQ(root.list("/ezx_user/.velmora/history"), std::vector<std::string>{});
}

TEST_F(Versions, AChangeThatFailsKeepsNoVersion) {
    auto store = openStore();
    store->currentFolder = F;
    // The main menu already holds F, so putting the main menu into F would close a loop.
    ASSERT_TRUE(store->addItem(rootFolder) == false);
    // With the store already open, the tree disappears, so the next change fails for want of the
    // file.
    unlink(root.at(kMenuTreePath).c_str());
    EXPECT_FALSE(store->addItem(W));
    EXPECT_TRUE(store->versions.list().empty());
}

// Each version's change against the files the next version kept, the newest against the menu files.
TEST_F(Versions, AReportSaysWhatTheChangeOfEachVersionDid) {
    root.write("/bin/uuidgen", "#!/bin/sh\necho " + G + "\n");
    chmod(root.at("/bin/uuidgen").c_str(), 0755);
    ScopedEnv path("PATH", root.at("/bin") + ":/usr/bin:/bin");
    auto store = openStore();
    ASSERT_TRUE(store->newFolder("Music")) << store->lastError;
    store->currentFolder = G;
    // The second argument is the folder the item comes from, and the current folder is where it
    // goes: item 0 of the main menu, Clock, moves into Music.
    ASSERT_TRUE(store->moveItem(0, rootFolder)) << store->lastError;
    MenuStore::VersionReport made, moved, newest;
    std::string why;
    ASSERT_TRUE(store->versionReport(1, made, why)) << why;
    ASSERT_EQ(made.changes.size(), 1u);
    EXPECT_EQ(made.changes[0].kind, VersionChange::Kind::MadeFolder);
    EXPECT_EQ(made.changes[0].name, "Music");
    EXPECT_EQ(made.changes[0].toName, rootFolderName);
    // Number 0 asks for the newest version, here 2, which is compared with the live menu files.
    // Version 1 above was compared with the files of version 2.
    ASSERT_TRUE(store->versionReport(0, newest, why)) << why;
    EXPECT_EQ(newest.version.number, 2);
    ASSERT_EQ(newest.changes.size(), 1u);
    const VersionChange& move = newest.changes[0];
    EXPECT_EQ(move.kind, VersionChange::Kind::Moved);
    EXPECT_EQ(move.name + " " + move.fromName + " " + move.toName, "Clock Main Menu Music");
    EXPECT_EQ(newest.changedSince, "");
    ASSERT_TRUE(store->versionReport(2, moved, why)) << why;
    EXPECT_EQ(moved.version.change, newest.version.change);
    EXPECT_FALSE(store->versionReport(3, moved, why));
    EXPECT_EQ(why, "No version 3 in " + store->versions.dir() + ".");
    // Another program's edit since the newest change is shown with it, and said.
    root.write(kMenuTreePath, tree0);
    ASSERT_TRUE(store->versionReport(0, newest, why)) << why;
    EXPECT_EQ(newest.changedSince, "UserMenuTree");
    ASSERT_TRUE(store->versionReport(1, made, why)) << why;
    EXPECT_EQ(made.changedSince, "") << "an older version's change is the next version's files alone";
    EXPECT_EQ(made.changes.size(), 1u);
}

TEST_F(Versions, AReportOfAnEmptyHistoryIsRefused) {
    auto store = openStore();
    MenuStore::VersionReport report;
    std::string why;
    // Asking for the newest version of an empty history fails, and the message names no number.
    EXPECT_FALSE(store->versionReport(0, report, why));
    EXPECT_EQ(why, "No version in " + store->versions.dir() + ".");
}

} // namespace
