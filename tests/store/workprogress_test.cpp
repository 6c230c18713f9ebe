// What the store tells a progress watcher on long work: the phase it is in and how far it has come.
#include "check/menucheck.h"
#include "check/menurepair.h"
#include "durable/readprogress.h"
#include "storetest.h"

#include <tuple>

namespace {

using Report = std::tuple<std::string, std::string, std::uint64_t, std::uint64_t>;

class WorkProgress : public StoreTest {
protected:
    WorkProgress() {
        readprogress::watch(
            [this](const readprogress::Phase& phase, std::uint64_t done, std::uint64_t total) {
                reports.emplace_back(std::string(phase.doing), std::string(phase.counted), done, total);
            });
    }
    ~WorkProgress() override { readprogress::watch({}); }

    // The reports of one phase, in order.
    std::vector<Report> of(const std::string& doing) const {
        std::vector<Report> found;
        for (const Report& report : reports) {
            if (std::get<0>(report) == doing)
                found.push_back(report);
        }
        return found;
    }

    std::vector<Report> reports;
};

TEST_F(WorkProgress, ACheckCountsItsStepsOnceEach) {
    layCatalogues();
    auto store = openStore();
    MenuCheck check(store->catalogues());
    check.addSection({rootFolder, {U, F}, true});
    check.addSection({F, {V, V}, true});
    reports.clear();
    check.findings();
    std::vector<Report> expected;
    for (std::uint64_t step = 1; step <= 10; ++step)
        expected.emplace_back("checking", "steps", step, 10);
    EXPECT_EQ(reports, expected) << "one report a step, nothing else, up to all of them";
}

TEST_F(WorkProgress, ARepairCountsItsPlanningStepsOnceEach) {
    root.write(kMenuTreePath, "[" + rootFolder + "]\nItems = " + U + ";" + X + "\n");
    layCatalogues();
    for (const char* path : {kUserRegistryPath, kCardRegistryPath})
        root.write(path, "");
    auto store = openStore();
    std::vector<RepairMend> mends;
    ASSERT_TRUE(store->repair(rootFolder, true, mends, nullptr)) << store->lastError;
    std::vector<Report> expected;
    for (std::uint64_t step = 1; step <= 6; ++step)
        expected.emplace_back("planning", "steps", step, 6);
    EXPECT_EQ(of("planning"), expected);
}

// A change reads the catalogues and the tree, rewrites the tree into a temporary file pass by pass,
// and copies that into place: each part says which it is, and each comes to its file's end.
TEST_F(WorkProgress, AChangeNamesItsRewritingAndItsWritingApart) {
    const std::string before = "[" + rootFolder + "]\nItems = " + U + "\n[" + F + "]\nItems = \n";
    root.write(kMenuTreePath, before);
    layCatalogues();
    auto store = openStore();
    reports.clear();
    store->currentFolder = F;
    ASSERT_TRUE(store->addItems({V})) << store->lastError;
    const std::uint64_t oldSize = before.size(), newSize = tree().size();
    ASSERT_FALSE(of("rewriting").empty());
    EXPECT_EQ(of("rewriting").back(), Report("rewriting", "", oldSize, oldSize));
    ASSERT_FALSE(of("writing").empty());
    EXPECT_EQ(of("writing").back(), Report("writing", "", newSize, newSize));
    for (const Report& report : reports)
        EXPECT_EQ(std::get<1>(report), "") << std::get<0>(report) << ": files are counted in bytes";
}

} // namespace
