// A large menu is read on threads beside the program's own; where no thread may start, every command
// still answers, and as it does with them.
#include "clirun.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string idOf(unsigned group, unsigned k) {
    char id[37];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", group, k);
    return id;
}

// A tree of some nine mebibytes, enough to be read on threads: 500 folders under the root, each of
// 140 folders that hold two of the applications, all of them known, so that every command walks the
// whole menu; and a line in the phone's looser form.
void layLargePhone(const PhoneRoot& phone) {
    std::string installed;
    for (unsigned k = 0; k < 100; ++k)
        installed += registryRecord(idOf(0xa0, k), "App " + std::to_string(k), 3);
    phone.write(kInstalledDBPath, installed);
    phone.write(kSysRegistryPath, registryRecord(idOf(0xb0, 0), "Clock", 2));
    phone.write(kCardRegistryPath, "");
    std::vector<std::string> top;
    std::string tree, folders;
    for (unsigned t = 0; t < 500; ++t) {
        top.push_back(idOf(1, t));
        folders += registryRecord(top.back(), "Folder " + std::to_string(t), 1);
        std::vector<std::string> inner;
        for (unsigned s = 0; s < 140; ++s) {
            inner.push_back(idOf(2 + t, s));
            folders += registryRecord(inner.back(), "Inner " + std::to_string(s), 1);
        }
        tree += menuSection(top.back(), inner);
        for (unsigned s = 0; s < 140; ++s)
            tree += menuSection(inner[s], {idOf(0xa0, (t + s) % 100), idOf(0xa0, (t * s) % 100)});
    }
    phone.write(kUserRegistryPath, folders);
    tree = menuSection(rootFolder, top) + tree + "[" + idOf(1, 7) + "]\r\nItems = ;" + idOf(0xa0, 5) + "\r\n";
    ASSERT_GT(tree.size(), std::size_t{9} << 20);
    phone.write(kMenuTreePath, tree);
}

CliRun cli(const PhoneRoot& phone, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {"--root", phone.dir(), "--quiet"});
    return runCli(args, env);
}

TEST(NoThreads, EveryCommandOverTheWholeMenuAnswersAsItDoesWithThem) {
    PhoneRoot phone;
    layLargePhone(phone);
    ASSERT_EQ(cli(phone, {"export", phone.at("/outline.txt")}).status, 0);
    const std::string log = phone.at("/calls.log");
    const std::vector<std::string> noThreads =
        preloading(VELMORA_CALL_SHIM, {"VELMORA_FAIL_AT=pthread_create:*", "VELMORA_CALL_LOG=" + log});
    const std::vector<std::vector<std::string>> commands = {
        {"tree"}, {"check"}, {"repair", "--dry-run"}, {"export"}, {"import", phone.at("/outline.txt")},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.front());
        std::remove(log.c_str());
        const CliRun threads = cli(phone, args);
        const CliRun alone = cli(phone, args, noThreads);
        EXPECT_EQ(alone.status, threads.status) << alone.err;
        EXPECT_GT(threads.out.size() + threads.err.size(),
                  args.front() == "import" ? 0u : std::size_t{1} << 20);
        EXPECT_EQ(alone.err, threads.err);
        EXPECT_TRUE(alone.out == threads.out) << "the answers differ";
        // The threads were asked for, and refused.
        std::ifstream calls(log);
        std::stringstream logged;
        logged << calls.rdbuf();
        EXPECT_NE(logged.str().find("pthread_create refused"), std::string::npos);
    }
}

} // namespace
