#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phoneroot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// On the sample phone: Multimedia is a folder of SysRegistry's with a section in the tree, Task
// Manager an application of UserRegistry's.
const std::string multimedia = "1abfb7fa-93fa-4929-9fd6-37562954544f";
const std::string taskManager = "72e51c8f-92d0-4a46-b7b5-5d8bb151cfd8";
const std::string history = "/ezx_user/.velmora/history";

// A copy of the sample phone with one of its files left behind, as a person copying only some of the
// phone's folders gets it.
struct PartialCase {
    const char* what;
    std::string removed;   // the fixed path taken away
    bool directory;        // a directory stands in its place
    std::string catalogue; // the catalogue warned about; empty for none
    std::string reason;
};

void PrintTo(const PartialCase& c, std::ostream* out) {
    *out << c.what;
}

class PartialCopy : public ::testing::TestWithParam<PartialCase> {
protected:
    void SetUp() override {
        fs::copy(VELMORA_DEMO_DIR, root.dir(), fs::copy_options::recursive);
        fs::remove_all(root.at(GetParam().removed));
        if (GetParam().directory)
            fs::create_directories(root.at(GetParam().removed));
    }
    // The warning every command prints once, with its line feed; empty when there is none to give.
    std::string warning() const {
        const PartialCase& c = GetParam();
        if (c.catalogue.empty())
            return "";
        return "velmora-cli: cannot read " + c.catalogue + " at " + root.at(c.removed) + " (" + c.reason +
               "): the entries only it names show as \"" + noDataName + "\"; copy it from the phone's " +
               c.removed + "\n";
    }
    std::size_t warnings(const std::string& err) const {
        std::size_t count = 0;
        for (std::size_t at = err.find("cannot read "); at != std::string::npos;
             at = err.find("cannot read ", at + 1))
            ++count;
        return count;
    }

    PhoneRoot root;
};

TEST_P(PartialCopy, EveryCommandSaysItAndRepairWaitsForTheFile) {
    const PartialCase& c = GetParam();
    const bool warned = !c.catalogue.empty();
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"ls", "root"}, {"tree"}, {"folders"}, {"paths"}, {"apps", "sys"}, {"history"}}) {
        std::vector<std::string> args{"--quiet"};
        args.insert(args.end(), command.begin(), command.end());
        CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
        EXPECT_EQ(run.err, warning()) << command[0];
        // Without --quiet the warning stands once among the log's lines.
        EXPECT_EQ(warnings(runCli(command).err), warned ? 1u : 0u) << command[0];
    }

    CliRun check = runCli({"--quiet", "check"});
    EXPECT_EQ(check.status, 1);
    const std::string finding =
        "unreadable-catalogue\t" + c.catalogue + "\t" + root.at(c.removed) + "\t" + c.reason + "\n";
    EXPECT_EQ(check.out.rfind(finding, 0) == 0, warned) << check.out;
    EXPECT_EQ(check.out.find("unreadable-catalogue") != std::string::npos, warned) << check.out;
    nlohmann::json json = nlohmann::json::parse(runCli({"--quiet", "--json", "check"}).out);
    EXPECT_EQ(json[0]["kind"] == "unreadable-catalogue", warned);
    if (warned) {
        EXPECT_EQ(json[0]["catalogue"]["name"], c.catalogue);
    }

    const std::vector<std::string> before = root.menuFiles();
    CliRun repair = runCli({"--quiet", "repair"});
    if (warned) {
        EXPECT_EQ(repair.status, 1);
        EXPECT_EQ(repair.out, "");
        EXPECT_EQ(root.menuFiles(), before) << "a refused repair changes no byte";
        EXPECT_TRUE(root.list(history).empty());
        EXPECT_EQ(repair.err, warning() + "velmora-cli: Cannot read " + c.catalogue + " at " +
                                  root.at(c.removed) + " (" + c.reason +
                                  "), nothing repaired: copy it from the phone's " + c.removed +
                                  ".\nvelmora-cli: 'velmora-cli paths' shows where each file goes; repair "
                                  "--force mends without it\n");
        EXPECT_EQ(runCli({"--quiet", "repair", "--dry-run"}).status, 1);
        EXPECT_EQ(root.menuFiles(), before);
    } else {
        EXPECT_EQ(repair.status, 0) << repair.err;
        EXPECT_NE(root.menuFiles(), before) << "the sample phone has faults to mend";
    }

    // A known application still goes into a folder the tree holds, whether or not its record was read.
    CliRun add = runCli({"--quiet", "add", multimedia, taskManager});
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_NE(runCli({"--quiet", "ls", multimedia}).out.find(taskManager + "\t2\tTask Manager\n"),
              std::string::npos);
    CliRun forced = runCli({"--quiet", "repair", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.err, warning());
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PartialCopy,
                         ::testing::Values(PartialCase{"without SysRegistry", kSysRegistryPath, false,
                                                       "SysRegistry", "No such file or directory"},
                                           PartialCase{"a directory in SysRegistry's place", kSysRegistryPath,
                                                       true, "SysRegistry", "not a regular file"},
                                           PartialCase{"without InstalledDB", kInstalledDBPath, false,
                                                       "InstalledDB", "No such file or directory"},
                                           PartialCase{"a memory card without its CardRegistry",
                                                       kCardRegistryPath, false, "CardRegistry",
                                                       "No such file or directory"},
                                           // No card: no card applications, which is nothing to warn of.
                                           PartialCase{"no memory card", "/mmc", false, "", ""}));

} // namespace
