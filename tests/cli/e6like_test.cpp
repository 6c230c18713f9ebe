// velmora-cli on a phone written from what is known of a real ROKR E6's files (tests/fixtures/e6like):
// 72 SysRegistry sections ending with [AutoRun], shortcuts and embedded links in no folder, every
// installed application in its folder and in "All", one item of "All" written in braces, GBK names
// in InstalledDB and UTF-8 ones on the card. check finds the braced item alone to mend, repair writes
// it plain and changes no other byte, and every change leaves each piece it is not asked for as it was.
#include "clirun.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

const std::string all = "cb839c8f-72c3-42ac-bf17-b01080cb5705";
const std::string games = "67dc1191-a08f-4d36-b2da-2bd8e369316b";
const std::string root_ = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
const std::string plain = "c1e0df66-2638-46cf-9460-650a9bcc94f1";
const std::string braced = "{" + plain + "}";

// The tree with the pieces of folder's item line changed by edit; the fixture writes each line as
// "Items = " and the pieces joined by ";", so joining them again gives every other byte as it was.
std::string withItems(const std::string& tree, const std::string& folder,
                      const std::function<void(std::vector<std::string>&)>& edit) {
    std::string header = "[" + folder + "]\nItems = ";
    std::size_t begin = tree.find(header);
    if (begin == std::string::npos)
        return "no section " + folder;
    begin += header.size();
    std::size_t end = tree.find('\n', begin);
    std::vector<std::string> pieces;
    std::istringstream line(tree.substr(begin, end - begin));
    for (std::string piece; std::getline(line, piece, ';');)
        pieces.push_back(piece);
    edit(pieces);
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        joined += (k ? ";" : "") + pieces[k];
    return tree.substr(0, begin) + joined + tree.substr(end);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class E6Like : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(VELMORA_E6LIKE_DIR, root.dir(), std::filesystem::copy_options::recursive);
    }
    std::string tree() const { return root.read(kMenuTreePath); }
    // The lines of out whose first field is not kind.
    static std::string linesBut(const std::string& out, const std::string& kind) {
        std::istringstream lines(out);
        std::string rest;
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, kind.size() + 1, kind + "\t") != 0)
                rest += line + "\n";
        return rest;
    }

    PhoneRoot root;
};

TEST_F(E6Like, CheckFindsTheBracedItemAloneToMend) {
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(linesBut(run.out, "in-several-folders"),
              "not-an-identifier\t" + all + "\tAll\t" + braced + "\t1\n");
    // Each installed application stands in its folder and in All, as the phone puts it there.
    EXPECT_NE(run.out.find("in-several-folders\t7645cb0d-9bbe-4eff-acd1-fdb0920a8658\t软件管理\t" + all +
                           "\tAll\t" + games + "\tGames\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\t俄罗斯方块\t"), std::string::npos) << "GBK names are shown as text";
}

TEST_F(E6Like, AMenuAsThePhoneWritesItIsClean) {
    root.write(kMenuTreePath, replaced(tree(), braced, plain));
    CliRun run = runCli({"--quiet", "check"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(linesBut(run.out, "in-several-folders"), "");
}

TEST_F(E6Like, RepairWritesTheBracedItemPlainAndChangesNothingElse) {
    std::vector<std::string> before = root.menuFiles();
    CliRun run = runCli({"--quiet", "repair"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesBut(run.out, "kept"),
              "rewritten\tnot-an-identifier\t" + all + "\tAll\t" + braced + "\t1\t" + plain + "\t连连看\n");
    EXPECT_EQ(linesBut(run.out, "kept\tin-several-folders"), linesBut(run.out, "kept"));
    std::vector<std::string> after = root.menuFiles();
    EXPECT_EQ(after[0], replaced(before[0], braced, plain));
    for (std::size_t k = 1; k < before.size(); ++k)
        EXPECT_EQ(after[k], before[k]) << "file " << k;
    CliRun again = runCli({"--quiet", "check"});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(runCli({"--quiet", "ls", all}).out.find("\n1\t" + plain + "\t2\t连连看\n"), std::string::npos)
        << "the entry is back in All, at its place";
}

TEST_F(E6Like, RepairInJsonNamesWhatThePieceBecomes) {
    CliRun run = runCli({"--quiet", "--json", "repair", "--dry-run"});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json rewritten;
    for (const nlohmann::json& line : nlohmann::json::parse(run.out))
        if (line["action"] == "rewritten")
            rewritten = line;
    EXPECT_EQ(rewritten["kind"], "not-an-identifier");
    EXPECT_EQ(rewritten["item"]["id"], braced);
    EXPECT_EQ(rewritten["becomes"], (nlohmann::json{{"id", plain}, {"name", "连连看"}}));
    EXPECT_EQ(rewritten["positions"], nlohmann::json::array({1}));
}

TEST_F(E6Like, EveryChangeLeavesEveryOtherPieceAsItWas) {
    const std::string fresh = "0f0f0f0f-0000-4000-8000-000000000001";
    const std::string original = tree();
    std::vector<std::string> allItems;
    withItems(original, all, [&allItems](std::vector<std::string>& pieces) { allItems = pieces; });
    ASSERT_GT(allItems.size(), 5u);
    struct {
        const char* what;
        std::vector<std::string> args;
        std::function<std::string(const std::string& printed)> expected;
    } changes[] = {
        {"add",
         {"add", "--force", "root", fresh},
         [&](const std::string&) {
             return withItems(original, root_, [&](std::vector<std::string>& p) { p.push_back(fresh); });
         }},
        {"rm",
         {"rm", all, "5"},
         [&](const std::string&) {
             return withItems(original, all, [](std::vector<std::string>& p) { p.erase(p.begin() + 5); });
         }},
        {"rm of the braced item",
         {"rm", all, "1"},
         [&](const std::string&) {
             return withItems(original, all, [](std::vector<std::string>& p) { p.erase(p.begin() + 1); });
         }},
        {"mv",
         {"mv", all, "3", "--to", games},
         [&](const std::string&) {
             std::string moved =
                 withItems(original, all, [](std::vector<std::string>& p) { p.erase(p.begin() + 3); });
             return withItems(moved, games, [&](std::vector<std::string>& p) { p.push_back(allItems[3]); });
         }},
        {"mkdir",
         {"mkdir", root_, "Fresh"},
         [&](const std::string& printed) {
             std::string id = printed.substr(0, printed.find('\n'));
             return withItems(original, root_, [&](std::vector<std::string>& p) { p.push_back(id); }) + "[" +
                    id + "]\nItems = \n";
         }},
        {"repair", {"repair"}, [&](const std::string&) { return replaced(original, braced, plain); }},
    };
    for (const auto& change : changes) {
        root.write(kMenuTreePath, original);
        root.write(kUserRegistryPath, ""); // as the phone makes it, before mkdir wrote a record

        std::vector<std::string> args = change.args;
        args.insert(args.begin(), "--quiet");
        CliRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << change.what << ": " << run.err;
        EXPECT_EQ(tree(), change.expected(run.out)) << change.what;
    }
}

} // namespace
