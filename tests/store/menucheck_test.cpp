#include "menucheck.h"
#include "storetest.h"

namespace {

// The check works on the sections it is given and the store's catalogues: it reads no file itself.
class MenuCheckTest : public StoreTest {
protected:
    MenuCheckTest() {
        root.write(kSysRegistryPath, section(U, "Clock", 2) + section(F, "Games", 1));
        root.write(kUserRegistryPath, section(G, "Extras", 1) + section(V, "Notes", 3));
        store = openStore();
    }
    std::vector<std::string> findingsOf(const std::vector<TreeSection>& sections) {
        MenuCheck check(*store);
        for (const TreeSection& s : sections)
            check.addSection(s);
        std::vector<std::string> lines;
        for (const CheckFinding& finding : check.findings())
            lines.push_back(finding.kind + "\t" + finding.details);
        return lines;
    }
    std::unique_ptr<MenuStore> store;
};

TEST_F(MenuCheckTest, FindsEachKindFromTheSectionsGiven) {
    const std::string R = rootFolder;
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}, {F, {G}, true}, {G, {}, true}}), std::vector<std::string>{});
    EXPECT_EQ(findingsOf({{R, {U, F, U}, true}, {F, {X}, true}}),
              (std::vector<std::string>{"unlisted\t" + V + "\tNotes",
                                        "twice-in-folder\t" + R + "\tMain Menu\t" + U + "\tClock\t0 2",
                                        "unknown\t" + F + "\tGames\t" + X + "\t0",
                                        "unreachable\t" + G + "\tExtras"}));
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}, {F, {G}, true}, {G, {F}, true}}),
              (std::vector<std::string>{"in-several-folders\t" + F + "\tGames\t" + R + "\tMain Menu\t" + G +
                                            "\tExtras",
                                        "contains-itself\t" + F + "\tGames\t" + G + "\tExtras\t0",
                                        "contains-itself\t" + G + "\tExtras\t" + F + "\tGames\t0"}));
    EXPECT_EQ(findingsOf({{R, {U, V, F}, true}}),
              (std::vector<std::string>{"unreachable\t" + G + "\tExtras", "no-section\t" + F + "\tGames"}));
}

} // namespace
