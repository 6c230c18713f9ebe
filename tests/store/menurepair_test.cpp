// The repair through the store: each mend on a small tree, the bytes it leaves, and that a second
// repair finds nothing more to change, on these trees and on random broken ones.
#include "check/menucheck.h"
#include "check/menurepair.h"
#include "format/treesections.h"
#include "repairproperty.h"
#include "storetest.h"

#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace {

const std::string R = rootFolder;
// Clock U and Camera V are applications, Games F and Tools G folders; the phone starts A itself, S is
// a shortcut and L an embedded link.
const std::string A = "44444444-4444-4444-8444-444444444444";
const std::string S = "55555555-5555-4555-8555-555555555555";
const std::string L = "66666666-6666-4666-8666-666666666666";
// Underscores stand where a plain identifier has hyphens. A catalogue can hold such a record but
// an item line cannot, so the repair reports the application as kept and unlisted instead of
// adding it.
const std::string odd = "c1e0df66_0000_4000_8000_000000000001";

// Ends in a plain line feed; the CRLF case spells its headers out.
std::string head(const std::string& id) {
    return "[" + id + "]\n";
}

// An application or folder as the details of a mend show it. The order around it depends on the
// kind: twice-in-folder has the folder, the item and its position, in-several-folders the item and
// then the folders that hold it.
std::string is(const std::string& id, const std::string& name) {
    return id + "\t" + name;
}

// These names have to match the records layPhone writes, as the expected mends are compared as
// text. The root has no record there and still appears as Main Menu.
const std::string mainMenu = is(R, "Main Menu"), clock_ = is(U, "Clock"), camera = is(V, "Camera"),
                  games = is(F, "Games"), tools = is(G, "Tools");
// Games holds Tools, and Tools is empty. After a root line with Clock, Camera and Games, both
// folders are reached and both applications have a place, so with the usual catalogues the mends
// of such a case come from what else its root line contains.
const std::string cleanRest = head(F) + "Items = " + G + "\n" + head(G) + "Items = \n";

struct RepairCase {
    const char* what;
    std::string tree;
    // In the order the repair returns them, with the kept ones, since they are compared as one
    // text. $CARD stands for the path of the card registry, which is not known until the test has
    // its root.
    std::string mends; // action TAB kind TAB details, one a line
    // The whole file after the first repair, byte for byte; the second one has to leave the same.
    std::string repaired;
    // The phone: every catalogue readable, the card out, or one more record whose identifier is odd.
    enum { AllRead, CardOut, OddRecord } phone = AllRead;
};

// Has to stay in the namespace of RepairCase, where GoogleTest looks it up, so that a failure
// shows the case by its description.
void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.what;
}

class StoreRepair : public StoreTest, public ::testing::WithParamInterface<RepairCase> {
protected:
    // Without card the card registry is not written at all, which is what makes it unreadable. The
    // records in moreSys have to go in front of the [AutoRun] section, whose Apps line names A as
    // started by the phone.
    void layPhone(bool card, const std::string& moreSys = {}) {
        root.write(kSysRegistryPath,
                   section(U, "Clock", 2) + section(V, "Camera", 2) + section(F, "Games", 1) +
                       section(G, "Tools", 1) + section(A, "Message server", 2) + section(S, "Camcorder", 4) +
                       section(L, "Web page", 3) + moreSys + "[AutoRun]\nApps = " + A + "\n");
        // An empty catalogue still counts as read. That matters for pieces that stand for nothing
        // known: they are removed when all the catalogues could be read and kept when one could
        // not, as its records might explain them.
        for (const char* path : {kInstalledDBPath, kUserRegistryPath})
            root.write(path, "");
        if (card)
            root.write(kCardRegistryPath, "");
    }
    // The phone and the tree of case c, and a store open on them.
    std::unique_ptr<MenuStore> openOn(const RepairCase& c) {
        // Catalogues and tree are written before openStore, because a store loads its catalogues
        // while it is built and would not see records laid later.
        layPhone(c.phone != RepairCase::CardOut,
                 c.phone == RepairCase::OddRecord ? section(odd, "Odd one", 2) : "");
        root.write(kMenuTreePath, c.tree);
        return openStore();
    }
    // Repairs into the root (or only tries, with dry); the mends as the command line prints them.
    std::string repaired(MenuStore& store, bool& changed, bool dry = false) {
        // Receives the plan, in a dry run too. It is needed after the call, as mendDetails takes
        // names and places from the plan's graph, so it has to live until the loop is done.
        std::unique_ptr<MenuRepair> planned;
        std::vector<RepairMend> mends;
        EXPECT_TRUE(store.repair(rootFolder, dry, mends, &planned)) << store.lastError;
        std::string lines;
        changed = false;
        for (const RepairMend& mend : mends) {
            // Each append returns lines itself, so the final += adds the details and the line feed
            // to the same string, giving for example "removed", "twice-in-folder" and the details
            // with tabs between them.
            lines.append(mend.action).append("\t").append(mend.kind).append("\t") +=
                mendDetails(planned->graph(), mend) + "\n";
            // A kept mend reports something the repair leaves alone, so a result of kept mends
            // alone does not count as a change.
            changed = changed || mend.action != "kept";
        }
        return lines;
    }
    std::vector<std::string> checkKinds(MenuStore& store) {
        MenuCheck check(store.catalogues());
        std::istringstream in(tree());
        readTreeSections(in, [&check](const TreeSectionView& s) { check.addSection(s); });
        std::vector<std::string> kinds;
        for (const CheckFinding& finding : check.findings())
            kinds.emplace_back(finding.kind);
        return kinds;
    }
};

// A dry run counts the lines the rewrite writes from its plan, without the rewrite: its log, progress
// dots and all, is the repair's.
TEST_P(StoreRepair, ADryRunLogsWhatTheRepairDoes) {
    const RepairCase& c = GetParam();
    auto store = openOn(c);
    bool changed = false;
    // The dry run has to come first: after a real repair the tree would be mended already and the
    // two logs could not match. takeLog in between leaves just the repair's own lines for the
    // second comparison.
    std::string tried = repaired(*store, changed, true);
    std::string triedLog = takeLog();
    EXPECT_EQ(tree(), c.tree) << "a dry run changed the tree";
    // The mends are compared as text, so a dry run has to plan the same ones, in the same order
    // and with the same positions.
    EXPECT_EQ(repaired(*store, changed), tried);
    EXPECT_EQ(takeLog(), triedLog);
}

TEST_P(StoreRepair, MendsAndThenFindsNothingToChange) {
    const RepairCase& c = GetParam();
    auto store = openOn(c);
    bool changed = false;
    std::string expected = c.mends;
    // Puts the real path in place of the five characters of $CARD. Cases without the mark go
    // through unchanged.
    if (std::size_t at = expected.find("$CARD"); at != std::string::npos)
        expected.replace(at, 5, root.at(kCardRegistryPath));
    EXPECT_EQ(repaired(*store, changed), expected);
    EXPECT_EQ(tree(), c.repaired);
    // The second run may still report kept mends, as their reasons have not gone away. So the test
    // asks for no change rather than for an empty list, and prints the list if there was one.
    std::string again = repaired(*store, changed);
    EXPECT_FALSE(changed) << "a second repair changed something:\n" << again;
    EXPECT_EQ(tree(), c.repaired);
}

// Positions in the mends count from 0 on the line as it was: in "U;V;{X}; x1 ;F" the pieces {X}
// and x1 go as 2 and 3. A piece rewritten plain keeps the blanks around it. Folders without an
// item line share the next one; they go on sharing while they keep the same items, and otherwise
// the folder gets a line of its own. In the loop case F and G share "Items = G"; G loses itself
// and F keeps G, so F gets "Items = G" and G an empty line.
INSTANTIATE_TEST_SUITE_P(
    Mends, StoreRepair,
    ::testing::Values(
        RepairCase{"a braced piece is written plain, its blanks kept",
                   head(R) + "Items = " + U + "; {" + V + "} ;" + F + "\n" + cleanRest,
                   "rewritten\tnot-an-identifier\t" + mainMenu + "\t{" + V + "}\t1\t" + camera + "\n",
                   head(R) + "Items = " + U + "; " + V + " ;" + F + "\n" + cleanRest},
        RepairCase{"a piece with blanks inside is written plain",
                   head(R) + "Items = " + U + ";" + V.substr(0, 8) + " " + V.substr(8) + ";" + F + "\n" +
                       cleanRest,
                   "rewritten\tnot-an-identifier\t" + mainMenu + "\t" + V.substr(0, 8) + " " + V.substr(8) +
                       "\t1\t" + camera + "\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest},
        RepairCase{"a braced piece whose identifier the folder holds already goes",
                   head(R) + "Items = " + U + ";{" + U + "};" + V + ";" + F + "\n" + cleanRest,
                   "removed\tnot-an-identifier\t" + mainMenu + "\t{" + U + "}\t1\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest},
        RepairCase{"a braced piece twice: the first is written plain, the second goes",
                   head(R) + "Items = {" + V + "};" + U + ";{" + V + "};" + F + "\n" + cleanRest,
                   "removed\ttwice-in-folder\t" + mainMenu + "\t{" + V + "}\t<<< No data >>>\t2\n" +
                       "rewritten\tnot-an-identifier\t" + mainMenu + "\t{" + V + "}\t0\t" + camera + "\n",
                   head(R) + "Items = " + V + ";" + U + ";" + F + "\n" + cleanRest},
        RepairCase{"pieces that stand for nothing known go",
                   head(R) + "Items = " + U + ";" + V + ";{" + X + "}; x1 ;" + F + "\n" + cleanRest,
                   "removed\tnot-an-identifier\t" + mainMenu + "\t{" + X + "}\t2\n" +
                       "removed\tnot-an-identifier\t" + mainMenu + "\tx1\t3\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest},
        RepairCase{"with the card out, a piece that stands for nothing known stays",
                   head(R) + "Items = " + U + ";" + V + ";{" + X + "};" + F + "\n" + cleanRest,
                   "kept\tnot-an-identifier\t" + mainMenu + "\t{" + X +
                       "}\t2\tnot every catalogue could be read ($CARD)\n",
                   head(R) + "Items = " + U + ";" + V + ";{" + X + "};" + F + "\n" + cleanRest,
                   RepairCase::CardOut},
        RepairCase{"what the phone starts itself, shortcuts and embedded links need no folder",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest, "",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest},
        RepairCase{"an application whose identifier is no plain one is not written into a folder",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest,
                   "kept\tunlisted\t" + is(odd, "Odd one") +
                       "\tits identifier is no plain identifier, which an item line cannot hold\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + cleanRest, RepairCase::OddRecord},
        RepairCase{"a tree of the root's header alone: its item line follows the header", head(R),
                   "added\tunlisted\t" + mainMenu + "\t" + clock_ + "\nadded\tunlisted\t" + mainMenu + "\t" +
                       camera + "\nadded\tunreachable\t" + mainMenu + "\t" + games +
                       "\nadded\tunreachable\t" + mainMenu + "\t" + tools + "\nadded\tno-section\t" + games +
                       "\nadded\tno-section\t" + tools + "\n",
                   head(R) + "Items = " + F + ";" + G + ";" + U + ";" + V + "\n" + head(F) + "Items = \n" +
                       head(G) + "Items = \n"},
        RepairCase{"a section the repair adds goes in front of a header waiting at the end, as an add's does",
                   head(R) + "Items = " + U + ";" + V + ";" + F + ";" + G + "\n" + head(F),
                   "added\tno-section\t" + tools + "\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + ";" + G + "\n" + head(G) + "Items = \n" +
                       head(F)},
        RepairCase{"a folder without an item line before a section that gets items gets an empty one",
                   head(F),
                   "added\tunlisted\t" + mainMenu + "\t" + clock_ + "\nadded\tunlisted\t" + mainMenu + "\t" +
                       camera + "\nadded\tunreachable\t" + mainMenu + "\t" + games +
                       "\nadded\tunreachable\t" + mainMenu + "\t" + tools + "\nadded\tno-section\t" +
                       mainMenu + "\nadded\tno-section\t" + tools + "\n",
                   head(F) + "Items = \n" + head(R) + "Items = " + F + ";" + G + ";" + U + ";" + V + "\n" +
                       head(G) + "Items = \n"},
        RepairCase{"a folder out of reach that shares the root's item line",
                   head(R) + head(F) + "Items = " + U + ";" + V + ";" + G + "\n" + head(G) + "Items = \n",
                   "kept\tin-several-folders\t" + clock_ + "\t" + mainMenu + "\t" + games + "\n" +
                       "kept\tin-several-folders\t" + camera + "\t" + mainMenu + "\t" + games + "\n" +
                       "kept\tin-several-folders\t" + tools + "\t" + mainMenu + "\t" + games + "\n" +
                       "added\tunreachable\t" + mainMenu + "\t" + games + "\n",
                   head(R) + "Items = " + U + ";" + V + ";" + G + ";" + F + "\n" + head(F) + "Items = " + U +
                       ";" + V + ";" + G + "\n" + head(G) + "Items = \n"},
        RepairCase{"the same with CRLF line ends: the new item line ends as its header does",
                   "[" + R + "]\r\n[" + F + "]\r\nItems = " + U + ";" + V + ";" + G + "\r\n[" + G +
                       "]\r\nItems = \r\n",
                   "kept\tin-several-folders\t" + clock_ + "\t" + mainMenu + "\t" + games + "\n" +
                       "kept\tin-several-folders\t" + camera + "\t" + mainMenu + "\t" + games + "\n" +
                       "kept\tin-several-folders\t" + tools + "\t" + mainMenu + "\t" + games + "\n" +
                       "added\tunreachable\t" + mainMenu + "\t" + games + "\n",
                   "[" + R + "]\r\nItems = " + U + ";" + V + ";" + G + ";" + F + "\r\n[" + F +
                       "]\r\nItems = " + U + ";" + V + ";" + G + "\r\n[" + G + "]\r\nItems = \r\n"},
        RepairCase{"a loop through a shared item line is broken for the folder that closes it alone",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + head(F) + head(G) + "Items = " + G +
                       "\n",
                   "removed\tcontains-itself\t" + tools + "\t" + tools + "\t0\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + "\n" + head(F) + "Items = " + G + "\n" +
                       head(G) + "Items = \n"},
        RepairCase{"folders that share a line and keep the same items keep sharing it",
                   head(R) + "Items = " + U + ";" + V + ";" + F + ";" + G + "\n" + head(F) + head(G) +
                       "Items = " + U + ";" + U + "\n",
                   "removed\ttwice-in-folder\t" + games + "\t" + clock_ + "\t1\n" +
                       "removed\ttwice-in-folder\t" + tools + "\t" + clock_ + "\t1\n" +
                       "kept\tin-several-folders\t" + clock_ + "\t" + mainMenu + "\t" + games + "\t" + tools +
                       "\n",
                   head(R) + "Items = " + U + ";" + V + ";" + F + ";" + G + "\n" + head(F) + head(G) +
                       "Items = " + U + ";\n"},
        RepairCase{"nothing is added to an item line without \"=\", and the rest is mended",
                   head(R) + "Items: " + U + ";" + V + "\n" + head(F) + "Items = " + G + ";" + G + "\n" +
                       head(G) + "Items = \n",
                   "kept\tunlisted\t" + clock_ +
                       "\tthe folder to add it to has an item line the phone reads no item from\n" +
                       "kept\tunlisted\t" + camera +
                       "\tthe folder to add it to has an item line the phone reads no item from\n" +
                       "removed\ttwice-in-folder\t" + games + "\t" + tools + "\t1\n" +
                       "kept\tunreadable-line\t" + mainMenu +
                       "\tit has no \"=\" after \"Items\"; what it should hold is for a person to say\n" +
                       "kept\tunreachable\t" + games +
                       "\tthe folder to add it to has an item line the phone reads no item from\n" +
                       "kept\tunreachable\t" + tools +
                       "\tthe folder to add it to has an item line the phone reads no item from\n",
                   head(R) + "Items: " + U + ";" + V + "\n" + head(F) + "Items = " + G + ";\n" + head(G) +
                       "Items = \n"}));

// Random broken trees, each repaired twice (repairproperty.h). Fixed seeds, so a failure comes back
// every run; on tmpfs where there is one, as a repair flushes what it writes.
TEST(RepairProperty, ASecondRepairChangesNothingAndCheckFindsOnlyWhatWasKept) {
    // With /dev/shm missing or not a directory, base stays empty and PhoneRoot is left to choose
    // the place.
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "";
    // This is a plain TEST without the StoreTest fixture, so it catches the store's log itself
    // instead of letting the rounds print it.
    std::ostringstream log;
    setStoreLog(&log);
    ScopedEnv noHistory("VELMORA_HISTORY_KEEP", "0");
    // Two card states, six seeds and forty rounds make 480 trees. With the card out the repair has
    // to keep unknown pieces it would otherwise remove, so both states are worth the full run.
    for (bool card : {true, false}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            // Every seed starts on a root and a store of its own, so nothing an earlier seed left
            // on disk or in the store reaches it.
            PhoneRoot phone(base);
            makePhoneFolders(phone.dir());
            repairproperty::layCatalogues(phone, card);
            // Opened after the catalogues are laid and then used for all forty rounds. The tree
            // changes under the open store each time, so the rounds also rely on a repair reading
            // the file anew.
            MenuStore store(phone.at(kMenuTreePath));
            // The standard fixes the sequence of mt19937 for a given seed, so the numbers are the
            // same with every library.
            std::mt19937 random(seed);
            // Takes the remainder instead of a uniform_int_distribution, whose results differ
            // between libraries; bound must not be 0. The generator is captured by reference, so
            // the rounds draw on one sequence, and getting the tree of round 7 again means
            // generating those of rounds 0 to 6 first.
            repairproperty::Pick pick = [&random](unsigned bound) { return random() % bound; };
            for (int round = 0; round < 40; ++round) {
                phone.write(kMenuTreePath, repairproperty::randomTree(pick));
                // An empty string means the round held; otherwise it is the text the assertion
                // shows, along with the card, the seed and the round needed to find the tree
                // again.
                std::string wrong = repairproperty::check(store, phone);
                ASSERT_EQ(wrong, "") << "card " << card << ", seed " << seed << ", round " << round;
                // Empties the log after each round, which would otherwise grow over all the trees.
                log.str({});
            }
        }
    }
    setStoreLog(&std::cout);
}

} // namespace
