/*
 * Checks what show tells about a recorded version: which items moved, came or went, by name and
 * folder. The fixture lays a small menu, change makes versions by running real commands, and shown
 * returns the answer after checking that nothing went to standard error. Versions are numbered
 * from 1 in the order of the commands, so the expected texts depend on that order. A version is
 * compared with the files that the next one kept, and the newest with the menu files themselves,
 * which is why an edit from outside shows up in it.
 */
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string kMusic = "\xd2\xf4\xc0\xd6"; // "音乐" in GBK, as older phones write names

// Clock U and Notes V in the root, Games F built in, the user's folder G named in GBK.
class Show : public ::testing::Test {
protected:
    void SetUp() override {
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, "Games", 1));
        root.write(kInstalledDBPath, registryRecord(V, "Notes", 2));
        root.write(kUserRegistryPath, registryRecord(G, kMusic, 1));
        // The folder G already holds one item, so something moved into it lands at position 1 and
        // not 0.
        root.write(kMenuTreePath,
                   menuSection(rootFolder, {U, V, F, G}) + menuSection(F, {}) + menuSection(G, {W}));
    }
    // Returns nothing because ASSERT_EQ leaves the function with a plain return. It ends only this
    // helper: the calling test goes on after a failure.
    void change(const std::vector<std::string>& args) {
        std::vector<std::string> quiet{"--quiet"};
        quiet.insert(quiet.end(), args.begin(), args.end());
        CliRun run = runCli(quiet);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // show's answer, which says nothing on standard error.
    std::string shown(const std::vector<std::string>& args) {
        // Uses EXPECT where change uses ASSERT, since a function that returns a value cannot hold
        // an ASSERT.
        std::vector<std::string> quiet{"--quiet"};
        quiet.insert(quiet.end(), args.begin(), args.end());
        CliRun run = runCli(quiet);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    PhoneRoot root;
};

TEST_F(Show, SaysWhatEachVersionChangedInNames) {
    // The root starts as U, V, F, G. Item 0 is Clock in the first move and, with Clock gone, Notes
    // in the second. That leaves F, G, so item 1 of the third move is the folder G, which goes to
    // the front.
    change({"mv", "root", "0", "--to", F});
    change({"mv", "root", "0", "--to", G});
    change({"mv", "root", "1", "--to", "root", "--at", "0"});
    change({"mkdir", F, "Travel"});
    const std::string first = "version 1: move 1 item from Main Menu to Games\n"
                              "  moved Clock from Main Menu to Games\n";
    struct {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"the first change, against the files the second kept", {"show", "1"}, first},
        {"a GBK name decoded",
         {"show", "2"},
         "version 2: move 1 item from Main Menu to 音乐\n  moved Notes from Main Menu to 音乐\n"},
        {"the name's bytes with --raw",
         {"--raw", "show", "2"},
         "version 2: move 1 item from Main Menu to " + kMusic + "\n  moved Notes from Main Menu to " +
             kMusic + "\n"},
        {"a move within a folder",
         {"show", "3"},
         "version 3: move 1 item from Main Menu to Main Menu, position 0\n  moved 音乐 within Main Menu to "
         "position 0\n"},
        {"the newest by default, against the menu files",
         {"show"},
         "version 4: create folder Travel in Games\n  made folder Travel in Games\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.args), c.out) << c.what;
    // The undo becomes version 5. It also makes version 4 an older one, and asking for version 1
    // again shows that its answer has not changed.
    change({"undo"});
    EXPECT_EQ(shown({"show", "5"}), "version 5: undo create folder Travel in Games\n"
                                    "  removed Travel from Games\n");
    EXPECT_EQ(shown({"show", "1"}), first) << "a later change leaves what an older one did as it was";
}

TEST_F(Show, JsonNamesTheItemAndBothFolders) {
    change({"mv", "root", "0", "--to", G});
    nlohmann::json document = nlohmann::json::parse(shown({"--json", "show", "1"}));
    EXPECT_EQ(document["number"], 1);
    ASSERT_EQ(document["changes"].size(), 1u);
    nlohmann::json moved = document["changes"][0];
    EXPECT_EQ(moved["kind"], "moved");
    EXPECT_EQ(moved["id"], U);
    EXPECT_EQ(moved["name"], "Clock");
    EXPECT_EQ(moved["from"], (nlohmann::json{{"id", rootFolder}, {"name", "Main Menu"}}));
    EXPECT_EQ(moved["to"], (nlohmann::json{{"id", G}, {"name", "音乐"}}));
    // The place in the new folder, counted from 0, behind the item that was there.
    EXPECT_EQ(moved["position"], 1);
}

TEST_F(Show, AnotherProgramsEditSinceIsSaid) {
    change({"mv", "root", "0", "--to", F});
    // The move left V, F, G in the root. This writes the same tree without G, past the program and
    // its history, so the removal of 音乐 belongs to no version.
    root.write(kMenuTreePath, menuSection(rootFolder, {V, F}) + menuSection(F, {U}) + menuSection(G, {W}));
    CliRun run = runCli({"--quiet", "show"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "version 1: move 1 item from Main Menu to Games\n"
                       "  moved Clock from Main Menu to Games\n"
                       "  removed 音乐 from Main Menu\n");
    // The notice goes to standard error and the status stays 0, so the answer itself keeps its
    // usual form.
    EXPECT_EQ(run.err,
              "velmora-cli: UserMenuTree was changed since version 1 by another program, and what it "
              "did is shown too\n");
}

TEST_F(Show, ANumberWithNoVersionIsRefused) {
    // Where the history lies when the environment names no other place.
    std::string history = root.at("/ezx_user/.velmora/history");
    CliRun run = runCli({"--quiet", "show"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora-cli: No version in " + history + ".\n");
    // Makes version 1, so that 2 below is a valid number without a version, while 0 and x are no
    // version numbers at all. The first is a failed request with status 1, the others are wrong
    // command lines with status 2.
    change({"mv", "root", "0", "--to", F});
    struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"show", "2"}, 1, "velmora-cli: No version 2 in " + history + ".\n"},
        {{"show", "0"}, 2, "velmora-cli: not a version number: 0\n"},
        {{"show", "x"}, 2, "velmora-cli: not a version number: x\n"},
        {{"show", "1", "2"}, 2, "velmora-cli: too many arguments\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run = runCli(args);
        EXPECT_EQ(run.status, c.status) << c.args[1];
        // Only the start of the message is compared, which allows more text to follow it.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args[1];
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(Show, NothingToUndoSaysHowAChangeComesBack) {
    change({"mv", "root", "0", "--to", F});
    // Version 1 is now undone and version 2 is the undo itself. A plain undo takes neither, so the
    // message has to name the form with a number, which can.
    change({"undo"});
    CliRun run = runCli({"--quiet", "undo"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("; undo NUMBER brings back the files as they were before version NUMBER"),
              std::string::npos)
        << run.err;
}

} // namespace
