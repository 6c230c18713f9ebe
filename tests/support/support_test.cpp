// The shared test support on its own: a scratch phone must point the store at itself and leave no
// trace, and the fixture records must read back through the store as what they were built to mean.
#include "durable/storelog.h"
#include "format/appregistry.h"
#include "menumodel.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The marker keeps an unset variable apart from an empty one, which comes back as an empty string.
std::string rootVariable() {
    const char* value = std::getenv("VELMORA_ROOT");
    return value ? value : "<unset>";
}

TEST(PhoneRootTest, PointsTheStoreAtItselfAndPutsTheOuterRootBack) {
    // The directory names are copied out because they are checked after their objects are gone.
    std::string before = rootVariable(), outerDir, innerDir;
    {
        PhoneRoot outer;
        outerDir = outer.dir();
        EXPECT_EQ(rootVariable(), outerDir);
        EXPECT_EQ(phonePath(kMenuTreePath), outer.at(kMenuTreePath));
        {
            PhoneRoot inner;
            innerDir = inner.dir();
            EXPECT_NE(innerDir, outerDir);
            EXPECT_EQ(rootVariable(), innerDir);
            // A file below the directory makes the removal prove itself on a tree that is not
            // empty.
            ASSERT_TRUE(inner.write(kMenuTreePath, "x"));
        }
        EXPECT_EQ(rootVariable(), outerDir);
        EXPECT_FALSE(std::filesystem::exists(innerDir));
    }
    EXPECT_EQ(rootVariable(), before);
    EXPECT_FALSE(std::filesystem::exists(outerDir));
}

TEST(PhoneRootTest, MadeUnderTheGivenBase) {
    PhoneRoot base;
    // Locals are destroyed in reverse, so scratch goes before base: its directory is removed
    // first, and each restores the VELMORA_ROOT it found.
    PhoneRoot scratch(base.dir());
    EXPECT_EQ(std::filesystem::path(scratch.dir()).parent_path(), base.dir());
}

TEST(PhoneRootTest, AFileThatCannotBeWrittenOrReadIsSaidSo) {
    PhoneRoot root;
    // A plain file where a folder is needed stops both making the folder and opening the file,
    // without relying on permissions, which would not stop a root user.
    ASSERT_TRUE(root.write("/plain", "a file, not a folder"));
    EXPECT_FALSE(root.write("/plain/below", "nothing"));
    EXPECT_FALSE(root.contents("/plain/below"));
    EXPECT_EQ(root.read("/plain/below"), "<missing>");
    EXPECT_EQ(root.contents("/plain"), "a file, not a folder");
    EXPECT_EQ(root.list("/"), std::vector<std::string>({"plain"}));
    EXPECT_TRUE(root.list("/nowhere").empty());
}

// The benchmarks' generator opens the fixed files straight away, without making folders.
TEST(PhoneRootTest, ThePhoneFoldersHoldEveryFixedFile) {
    PhoneRoot root;
    makePhoneFolders(root.dir());
    // Opening for output creates a file but not its folder. makePhoneFolders does not name
    // kInstalledDBPath, so this also shows that the folders it makes cover that file.
    for (const char* fixed :
         {kMenuTreePath, kSysRegistryPath, kUserRegistryPath, kCardRegistryPath, kInstalledDBPath}) {
        EXPECT_TRUE(std::ofstream(root.at(fixed)).is_open()) << fixed;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root.at(kTempDir)));
}

TEST(PhoneRecordsTest, ARegistryRecordReadsBackAsItsEntry) {
    PhoneRoot root;
    // The second record as a phone writes it, with lines around its name and type.
    ASSERT_TRUE(
        root.write(kInstalledDBPath,
                   registryRecord(U, "Música", 3) +
                       sectionText(F, {{"Icon", "games.g"}, {"Name", "Games"}, {"Type", "1"}, {"X", "y"}})));
    setStoreLog(nullptr);
    AppRegistry registry(root.at(kInstalledDBPath));
    // Put back before the first ASSERT, which leaves the test on failure, so the null log does not
    // carry over.
    setStoreLog(&std::cout);
    ASSERT_EQ(registry.entries.size(), 2u);
    EXPECT_EQ(registry.entries[0].uuid, U);
    EXPECT_EQ(registry.entries[0].name, "Música");
    EXPECT_EQ(registry.entries[0].type, 3);
    EXPECT_EQ(registry.entries[1].uuid, F);
    EXPECT_EQ(registry.entries[1].name, "Games");
    EXPECT_EQ(registry.entries[1].type, 1);
}

TEST(PhoneRecordsTest, AMenuSectionReadsBackAsItsItemsInTheStoreAndTheModel) {
    PhoneRoot root;
    // G is listed inside F and has a section with an empty value, so the last case below expects a
    // section without items, not a missing one.
    std::string tree = menuSection(rootFolder, {U, F}) + menuSection(F, {V, W, G}) + menuSection(G, {});
    ASSERT_TRUE(root.write(kMenuTreePath, tree));
    setStoreLog(nullptr);
    MenuStore store(phonePath(kMenuTreePath));
    std::vector<std::string> lines = menumodel::lines(tree);
    for (const auto& [folder, items] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {rootFolder, {U, F}}, {F, {V, W, G}}, {G, {}}}) {
        // readFolderItems has no folder argument, so currentFolder must be set before each call.
        store.currentFolder = folder;
        std::vector<std::string> ids;
        int count = 0;
        store.readFolderItems(ids, count);
        EXPECT_EQ(ids, items) << folder;
        long line = menumodel::itemLineOf(lines, folder);
        // An ASSERT, because -1 turned into size_t would index far past the end.
        ASSERT_GE(line, 0) << folder;
        EXPECT_EQ(menumodel::items(lines[size_t(line)]), items) << folder;
    }
    setStoreLog(&std::cout);
}

} // namespace
