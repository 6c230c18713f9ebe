// velmora-cli on item lines and records spelt as a real phone, or a person with an editor, writes
// them: ls lists the items the phone shows, rm takes the one asked for and leaves every other byte.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <gtest/gtest.h>

namespace {

// Four applications as on a ROKR E6's "All" folder; D's record is spelt without blanks.
const std::string A = "95ffa462-0000-4000-8000-000000000001";
const std::string B = "c1e0df66-0000-4000-8000-000000000002";
const std::string C = "00000003-0000-4000-8000-000000000003";
const std::string D = "00000004-0000-4000-8000-000000000004";

// One row as ls prints it, tab-separated and ending in a newline. The tests join rows and compare
// them with the whole output, so an extra, missing or reordered row fails.
std::string lsRow(int position, const std::string& id, int type, const std::string& name) {
    return std::to_string(position) + "\t" + id + "\t" + std::to_string(type) + "\t" + name + "\n";
}

// The records are the same for every test here; a test that needs a menu tree lays its own item
// line before it runs a command.
class CliSpellings : public ::testing::Test {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, "[" + A + "]\nName = Alpha\nType = 2\n[" + B +
                                         "]\nName = Beta\nType = 2\n[" + C + "]\nName = Gamma\nType = 2\n[" +
                                         D + "]\nName=Delta\nType=2\n");
        // Left empty, so the names and types the tests expect can come only from the records
        // above.
        for (const char* path : {kInstalledDBPath, kCardRegistryPath, kUserRegistryPath})
            root.write(path, "");
    }
    // Writes itemLine as given and adds the newline itself, so a line passed with "\r" at its end
    // is stored ending in "\r\n".
    void layTree(const std::string& itemLine) {
        root.write(kMenuTreePath, "[" + rootFolder + "]\n" + itemLine + "\n");
    }
    std::string tree() const { return root.read(kMenuTreePath); }

    PhoneRoot root;
};

TEST_F(CliSpellings, ABracedItemIsListedWhereItStandsAndItsNeighboursStayWhole) {
    std::string braced = "{" + B + "}";
    layTree("Items = " + A + ";" + braced + ";" + C + ";" + D);
    CliRun run = runCli({"--quiet", "ls", "root"});
    EXPECT_EQ(run.status, 0) << run.err;
    // B has a record, yet its braced spelling is not matched to it: the row keeps the braces and
    // shows type 0 and noDataName.
    EXPECT_EQ(run.out, lsRow(0, A, 2, "Alpha") + lsRow(1, braced, 0, noDataName) + lsRow(2, C, 2, "Gamma") +
                           lsRow(3, D, 2, "Delta"));
    // The braced item counts as position 1, so position 2 is C. Were it skipped, this would take
    // D.
    run = runCli({"--quiet", "rm", "root", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tree(), "[" + rootFolder + "]\nItems = " + A + ";" + braced + ";" + D + "\n");
}

TEST_F(CliSpellings, BlanksAroundTheEqualsSignAndTheItemsAreTheItemsOfTheLine) {
    layTree("Items=" + A + "; " + B + " ;" + C + "\r");
    CliRun run = runCli({"--quiet", "ls", "root"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, lsRow(0, A, 2, "Alpha") + lsRow(1, B, 2, "Beta") + lsRow(2, C, 2, "Gamma"));
    run = runCli({"--quiet", "rm", "root", "1", "--expect", B});
    EXPECT_EQ(run.status, 0) << run.err;
    // The blanks on both sides of B go with it, while the carriage return after C stays.
    EXPECT_EQ(tree(), "[" + rootFolder + "]\nItems=" + A + ";" + C + "\r\n");
}

TEST_F(CliSpellings, ARemoveInALongLineTakesOneItemAndChangesNoOther) {
    // Nine items, the third braced, as the E6's "All" folder holds one.
    std::vector<std::string> items;
    for (int k = 0; k < 9; ++k) {
        // One digit completes the last group of twelve, so k must stay below 10.
        std::string id = "c1e0df66-0000-4000-8000-00000000001" + std::to_string(k);
        items.push_back(k == 2 ? "{" + id + "}" : id);
    }
    std::string line = "Items = ";
    for (std::size_t k = 0; k < items.size(); ++k)
        line += (k ? ";" : "") + items[k];
    layTree(line);
    CliRun run = runCli({"--quiet", "rm", "root", "4"});
    EXPECT_EQ(run.status, 0) << run.err;
    // These are 8 characters, so the size test below puts no ";" before the first item kept.
    std::string after = "Items = ";
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k != 4)
            after += (after.size() > 8 ? ";" : "") + items[k];
    }
    EXPECT_EQ(tree(), "[" + rootFolder + "]\n" + after + "\n");
}

TEST_F(CliSpellings, ARecordWithoutBlanksIsKnownByItsOwnName) {
    CliRun run = runCli({"--quiet", "apps", "sys"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, A + "\t2\tAlpha\n" + B + "\t2\tBeta\n" + C + "\t2\tGamma\n" + D + "\t2\tDelta\n");
}

TEST_F(CliSpellings, AnAddIntoALineWithoutEqualsSignIsRefused) {
    layTree("Items: " + A);
    std::string before = tree();
    // C has a record, so the refusal can't be blamed on an unknown identifier.
    CliRun run = runCli({"--quiet", "add", "root", C});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velmora-cli: Folder 'Main Menu' (" + rootFolder +
                  ") has an item line with no \"=\" after \"Items\", which the phone reads no item from, "
                  "nothing changed.\n");
    EXPECT_EQ(tree(), before);
}

} // namespace
