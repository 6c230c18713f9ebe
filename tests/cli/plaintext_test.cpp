// velmora-cli's plain answers print names as text, as the window shows them (UTF-8, or decoded from
// GBK where a name is no UTF-8, broken bytes as U+FFFD); --raw prints the bytes the files hold.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string H = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const std::string R = rootFolder;

// The fixture's names, as one way of printing shows them.
struct Names {
    std::string games;       // 游戏, in GBK on disk
    std::string chinese;     // 中文, in GBK
    std::string calc;        // 计算器, in GBK
    std::string extras;      // "Extras" and a byte that is neither UTF-8 nor GBK
    std::string withControl; // 中文 in GBK with a control byte between its characters
    std::string escaped;     // the same as check and repair show it
};
const Names asText{"游戏", "中文", "计算器", "Extras\xEF\xBF\xBD", "中\x01文", "中\\x01文"};
const Names asBytes{"\xD3\xCE\xCF\xB7", "\xD6\xD0\xCE\xC4",     "\xBC\xC6\xCB\xE3\xC6\xF7",
                    "Extras\xFF",       "\xD6\xD0\x01\xCE\xC4", "\xD6\xD0\\x01\xCE\xC4"};

// Clock U and Games F are built in; Calc V and the unlisted X are installed; G and H are the user's
// folders. Games holds Calc twice, so check and repair have names to print.
class PlainText : public ::testing::Test {
protected:
    PlainText() {
        root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, asBytes.games, 1));
        root.write(kUserRegistryPath,
                   registryRecord(G, asBytes.chinese, 1) + registryRecord(H, asBytes.extras, 1));
        root.write(kInstalledDBPath,
                   registryRecord(V, asBytes.calc, 2) + registryRecord(X, asBytes.withControl, 2));
        root.write(kMenuTreePath, menuSection(R, {U, F, G, H}) + menuSection(F, {V, V}) + menuSection(G, {}) +
                                      menuSection(H, {}));
    }

    PhoneRoot root;
};

struct NamesCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::function<std::string(const Names&)> out;
};

void PrintTo(const NamesCase& c, std::ostream* out) {
    *out << c.what;
}

class PlainNames : public PlainText, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(PlainNames, AsTextAndWithRawAsTheBytes) {
    const NamesCase& c = GetParam();
    const std::string tree = root.read(kMenuTreePath);
    for (bool raw : {false, true}) {
        std::vector<std::string> args{"--quiet"};
        if (raw)
            args.push_back("--raw");
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out(raw ? asBytes : asText)) << (raw ? "--raw" : "as text");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(root.read(kMenuTreePath), tree);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PlainNames,
    ::testing::Values(NamesCase{"folders",
                                {"folders"},
                                0,
                                [](const Names& n) {
                                    return F + "\t" + n.games + "\n" + G + "\t" + n.chinese + "\n" + H +
                                           "\t" + n.extras + "\n";
                                }},
                      NamesCase{"ls",
                                {"ls", F},
                                0,
                                [](const Names& n) {
                                    return "0\t" + V + "\t2\t" + n.calc + "\n1\t" + V + "\t2\t" + n.calc +
                                           "\n";
                                }},
                      NamesCase{"apps, a control byte printed as it is",
                                {"apps", "phone"},
                                0,
                                [](const Names& n) {
                                    return V + "\t2\t" + n.calc + "\n" + X + "\t2\t" + n.withControl + "\n";
                                }},
                      NamesCase{"tree",
                                {"tree"},
                                0,
                                [](const Names& n) {
                                    return "Main Menu/\n  Clock\n  " + n.games + "/\n    " + n.calc +
                                           "\n    " + n.calc + "\n  " + n.chinese + "/\n  " + n.extras +
                                           "/\n";
                                }},
                      NamesCase{"check, control bytes escaped after decoding",
                                {"check"},
                                1,
                                [](const Names& n) {
                                    return "unlisted\t" + X + "\t" + n.escaped + "\ntwice-in-folder\t" + F +
                                           "\t" + n.games + "\t" + V + "\t" + n.calc + "\t0 1\n";
                                }},
                      NamesCase{"repair", {"repair", "--dry-run"}, 0, [](const Names& n) {
                                    return "added\tunlisted\t" + R + "\tMain Menu\t" + X + "\t" + n.escaped +
                                           "\nremoved\ttwice-in-folder\t" + F + "\t" + n.games + "\t" + V +
                                           "\t" + n.calc + "\t1\n";
                                }}));

TEST_F(PlainText, HistoryShowsTheChangesFolderNames) {
    ASSERT_EQ(runCli({"--quiet", "add", G, U}).status, 0);
    for (bool raw : {false, true}) {
        std::vector<std::string> args{"--quiet", "history"};
        if (raw)
            args.push_back("--raw");
        std::string out = runCli(args).out;
        std::string change = "\tadd 1 item to " + (raw ? asBytes : asText).chinese + "\n";
        ASSERT_GE(out.size(), change.size()) << out;
        EXPECT_EQ(out.substr(out.size() - change.size()), change) << (raw ? "--raw" : "as text");
    }
}

// tree's JSON lays out its long list itself: it must be byte for byte the document the library writes,
// with every name that needs escaping or decoding, a folder shown above and an item no catalogue knows.
TEST_F(PlainText, TreeAsJsonIsTheLibrarysDocument) {
    const std::string quoted = "Say \"hi\" \\ back", tabbed = "A\tB\x7F", unknown = "Odd\"Item";
    root.write(kSysRegistryPath, registryRecord(U, quoted, 2) + registryRecord(F, asBytes.games, 1));
    root.write(kInstalledDBPath, registryRecord(V, asBytes.calc, 2) + registryRecord(X, tabbed, 2));
    root.write(kMenuTreePath, menuSection(R, {U, F, G, H}) + menuSection(F, {V, X, unknown, G}) +
                                  menuSection(G, {F}) + menuSection(H, {}));
    auto line = [](int depth, const std::string& id, const std::string& name, int type, bool above = false) {
        nlohmann::json element = {{"depth", depth}, {"id", id}, {"name", name}, {"type", type}};
        if (above)
            element["shownAbove"] = true;
        return element;
    };
    nlohmann::json document = {line(0, R, "Main Menu", 1),
                               line(1, U, quoted, 2),
                               line(1, F, asText.games, 1),
                               line(2, V, asText.calc, 2),
                               line(2, X, tabbed, 2),
                               line(2, unknown, "<<< No data >>>", 0),
                               line(2, G, asText.chinese, 1),
                               line(3, F, asText.games, 1, true),
                               line(1, G, asText.chinese, 1, true),
                               line(1, H, asText.extras, 1)};
    CliRun run = runCli({"--quiet", "--json", "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    EXPECT_EQ(run.err, "");
}

// A name is printed as it stands only when every byte of it is ASCII, wherever the one that is not
// stands: in the first eight bytes, in a later eight or in the few after the last eight.
TEST_F(PlainText, TreeDecodesANameWhateverPlaceItsOneByteOfNoAsciiTakes) {
    std::string records, expected = "Main Menu/\n";
    std::vector<std::string> items;
    for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
        for (std::size_t place = 0; place < size; ++place) {
            std::string name(size, 'a');
            name[place] = '\xFF';
            char id[64];
            std::snprintf(id, sizeof id, "%08zx-0000-4000-8000-%012zx", size, place);
            records += registryRecord(id, name, 2);
            items.emplace_back(id);
            expected += "  " + name.substr(0, place) + "\xEF\xBF\xBD" + name.substr(place + 1) + "\n";
        }
    }
    root.write(kInstalledDBPath, records);
    root.write(kMenuTreePath, menuSection(R, items));
    CliRun run = runCli({"--quiet", "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

// tree gathers its answer in pieces of 256 KiB: a line longer than that comes out whole, between
// the lines before and after it, in plain lines and in JSON.
TEST_F(PlainText, TreeWritesALineLongerThanItsPieceWhole) {
    const std::string longName(3 << 20, 'n');
    root.write(kSysRegistryPath, registryRecord(U, "Clock", 2) + registryRecord(F, longName, 1));
    root.write(kMenuTreePath, menuSection(R, {U, F, U}) + menuSection(F, {U}));
    CliRun run = runCli({"--quiet", "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == "Main Menu/\n  Clock\n  " + longName + "/\n    Clock\n  Clock\n")
        << run.out.size();
    run = runCli({"--quiet", "--json", "tree"});
    nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    EXPECT_EQ(document.size(), 5u);
    EXPECT_EQ(document[2]["name"], longName);
    EXPECT_EQ(document[4]["name"], "Clock");
}

} // namespace
