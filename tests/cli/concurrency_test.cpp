#include "clirun.h"
#include "durable/tempnames.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::string>;

std::string app(std::size_t k) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zx", k);
    return id;
}

// A clean phone: n installed applications, none of them in a folder yet, and the given folders.
void layPhone(const PhoneRoot& root, std::size_t apps, const std::map<std::string, std::string>& folders) {
    std::string installed, user;
    for (std::size_t k = 0; k < apps; ++k)
        installed += registryRecord(app(k), "App " + std::to_string(k), 3);
    Ids top;
    std::string sections;
    for (const auto& [id, name] : folders) {
        user += registryRecord(id, name, 1);
        top.push_back(id);
        sections += menuSection(id, {});
    }
    root.write(kInstalledDBPath, installed);
    root.write(kUserRegistryPath, user);
    root.write(kSysRegistryPath, "");
    root.write(kMenuTreePath, menuSection(rootFolder, top) + sections);
}

// The identifiers of folder's items as velmora-cli ls prints them.
Ids itemsOf(const std::string& folder) {
    CliRun run = runCli({"--quiet", "ls", folder});
    Ids ids;
    std::istringstream lines(run.out);
    std::string position, id;
    while (std::getline(lines, position, '\t') && std::getline(lines, id, '\t')) {
        ids.push_back(id);
        lines.ignore(1 << 20, '\n');
    }
    return ids;
}

std::multiset<std::string> asSet(const Ids& ids) {
    return {ids.begin(), ids.end()};
}

// The files a writer makes on the way to a change: in the root's tmp and beside the tree.
std::vector<std::string> leftovers(const PhoneRoot& root) {
    std::vector<std::string> found;
    for (const std::string& name : root.list("/tmp"))
        if (tempnames::isTempName(name))
            found.push_back(name);
    for (const std::string& name : root.list("/ezx_user/download/appwrite/am"))
        if (tempnames::isFreshName(name, "UserMenuTree") || tempnames::isFreshName(name, "UserRegistry"))
            found.push_back(name);
    return found;
}

// The order of events that lost changes: writer A has read the tree and written its new version, and
// writer B makes its whole change before A renames its version over the tree. A is held there on
// purpose; B must find the lock taken and wait for A instead of finishing first.
TEST(Concurrency, AWriterWaitsForTheOneBetweenItsReadAndItsRename) {
    PhoneRoot root;
    layPhone(root, 4, {});
    std::string pause = root.dir() + "/pause", watch = root.dir() + "/watch";
    fs::create_directory(pause);
    fs::create_directory(watch);
    CliProcess a = startCli({"--quiet", "add", "root", app(0)},
                            preloading(VELMORA_PAUSE_SHIM, {"VELMORA_PAUSE_BEFORE_RENAME=" + pause}));
    waitUntil([&] { return fs::exists(pause + "/reached") || cliEnded(a); });
    ASSERT_TRUE(fs::exists(pause + "/reached")) << finishCli(a).err;
    // B may wait as long as A is held; it only has to come to the lock and find it taken.
    CliProcess b = startCli(
        {"--quiet", "add", "root", app(1)},
        preloading(VELMORA_LOCK_WAIT_SHIM, {"VELMORA_NOTE_LOCK_WAIT=" + watch, "VELMORA_LOCK_WAIT=3600"}));
    waitUntil([&] { return fs::exists(watch + "/waiting") || cliEnded(b); });
    EXPECT_TRUE(fs::exists(watch + "/waiting")) << "B ended while A was between its read and its rename";
    root.write("/pause/go", "");
    CliRun ranA = finishCli(a), ranB = finishCli(b);
    EXPECT_EQ(ranA.status, 0) << ranA.err;
    EXPECT_EQ(ranB.status, 0) << ranB.err;
    EXPECT_EQ(itemsOf("root"), (Ids{app(0), app(1)}));
}

// Several scripts change one phone at once: each adds, removes (with --expect, so it never takes what
// it did not see), moves and creates folders, in its own folder and in one folder they share. Every
// change that reported success must be in the files afterwards, and nothing else.
TEST(Concurrency, ParallelWritersLoseNoChange) {
    const std::size_t writers = 4, rounds = 12, appsEach = 3 * rounds;
    PhoneRoot root;
    const std::string shared = "5aaaaaaa-0000-4000-8000-000000000000";
    std::map<std::string, std::string> folders{{shared, "Shared"}};
    std::vector<std::string> own;
    for (std::size_t w = 0; w < writers; ++w) {
        own.push_back("5aaaaaaa-0000-4000-8000-00000000000" + std::to_string(w + 1));
        folders[own.back()] = "Writer " + std::to_string(w);
    }
    layPhone(root, writers * appsEach, folders);
    Ids rootBefore = itemsOf("root");

    struct Done {
        Ids root, shared, created;
        std::set<std::string> ownAdded, ownGone, sharedGone;
        int refused = 0, failed = 0;
    };
    std::vector<Done> done(writers);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            Done& d = done[w];
            std::mt19937 random(static_cast<unsigned>(w) + 1);
            auto run = [&](std::vector<std::string> args) {
                args.insert(args.begin(), "--quiet");
                CliRun r = runCli(args, {"VELMORA_LOCK_WAIT=30"});
                d.refused += r.status == 1;
                d.failed += r.status != 0 && r.status != 1;
                return r;
            };
            // Removes one of the given items of folder at the position ls shows it at now.
            auto removeOne = [&](const std::string& folder, const std::set<std::string>& mine, bool move) {
                Ids now = itemsOf(folder);
                std::vector<std::size_t> candidates;
                for (std::size_t p = 0; p < now.size(); ++p)
                    if (mine.count(now[p]))
                        candidates.push_back(p);
                if (candidates.empty())
                    return std::string();
                std::size_t p = candidates[random() % candidates.size()];
                std::vector<std::string> args{move ? "mv" : "rm", folder, std::to_string(p), "--expect",
                                              now[p]};
                if (move) {
                    args.push_back("--to");
                    args.push_back("root");
                }
                return run(args).status == 0 ? now[p] : std::string();
            };
            for (std::size_t i = 0; i < rounds; ++i) {
                std::size_t base = w * appsEach + 3 * i;
                if (run({"add", "root", app(base)}).status == 0)
                    d.root.push_back(app(base));
                if (run({"add", own[w], app(base + 1)}).status == 0)
                    d.ownAdded.insert(app(base + 1));
                if (run({"add", shared, app(base + 2)}).status == 0)
                    d.shared.push_back(app(base + 2));
                if (i % 3 == 0) {
                    CliRun made = run({"mkdir", "root", "W" + std::to_string(w) + "-" + std::to_string(i)});
                    if (made.status == 0)
                        d.created.push_back(made.out.substr(0, 36));
                }
                std::set<std::string> ownLeft;
                for (const std::string& id : d.ownAdded)
                    if (!d.ownGone.count(id))
                        ownLeft.insert(id);
                if (i % 2 == 1) {
                    std::string gone = removeOne(own[w], ownLeft, false);
                    if (!gone.empty()) {
                        d.ownGone.insert(gone);
                        ownLeft.erase(gone);
                    }
                }
                if (i % 4 == 3) {
                    std::string moved = removeOne(own[w], ownLeft, true);
                    if (!moved.empty()) {
                        d.ownGone.insert(moved);
                        d.root.push_back(moved);
                    }
                }
                std::set<std::string> sharedMine(d.shared.begin(), d.shared.end());
                for (const std::string& id : d.sharedGone)
                    sharedMine.erase(id);
                if (i % 2 == 0) {
                    std::string gone = removeOne(shared, sharedMine, false);
                    if (!gone.empty())
                        d.sharedGone.insert(gone);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    Ids expectRoot = rootBefore, expectShared;
    int changes = 0, refused = 0;
    for (std::size_t w = 0; w < writers; ++w) {
        const Done& d = done[w];
        EXPECT_EQ(d.failed, 0) << "writer " << w;
        // An add carries no --expect, so nothing can make it stale: each one is made, the others waiting
        // their turn. Its own folder no one else changes, so its removals there are made too.
        EXPECT_EQ(d.ownAdded.size(), rounds) << "writer " << w << "'s adds to its folder";
        EXPECT_EQ(d.shared.size(), rounds) << "writer " << w << "'s adds to the shared folder";
        EXPECT_FALSE(d.created.empty()) << "writer " << w << " made no folder";
        EXPECT_FALSE(d.ownGone.empty()) << "writer " << w << " removed nothing from its folder";
        refused += d.refused;
        expectRoot.insert(expectRoot.end(), d.root.begin(), d.root.end());
        expectRoot.insert(expectRoot.end(), d.created.begin(), d.created.end());
        for (const std::string& id : d.shared)
            if (!d.sharedGone.count(id))
                expectShared.push_back(id);
        Ids expectOwn;
        for (const std::string& id : d.ownAdded)
            if (!d.ownGone.count(id))
                expectOwn.push_back(id);
        EXPECT_EQ(asSet(itemsOf(own[w])), asSet(expectOwn)) << "writer " << w << "'s folder";
        changes += static_cast<int>(d.root.size() + d.created.size() + d.shared.size() + d.ownAdded.size() +
                                    d.ownGone.size() + d.sharedGone.size());
    }
    EXPECT_EQ(asSet(itemsOf("root")), asSet(expectRoot));
    EXPECT_EQ(asSet(itemsOf(shared)), asSet(expectShared));
    // Every folder made is whole: known by name, with a section of its own; and nothing else is amiss
    // but the applications that no folder holds.
    CliRun found = runCli({"--quiet", "folders", "root"});
    for (const Done& d : done)
        for (const std::string& id : d.created)
            EXPECT_NE(found.out.find(id + "\tW"), std::string::npos) << id;
    CliRun check = runCli({"--quiet", "check"});
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("unlisted\t", 0), 0u) << line;
    EXPECT_TRUE(leftovers(root).empty());
    std::printf("[ figures  ] %d changes made side by side by %zu writers, %d refused as stale or busy\n",
                changes, writers, refused);
}

// A rewrite of a large tree killed at random moments: the tree is always the old file or the new one
// to the byte, and the next write leaves no temporary file behind.
TEST(Concurrency, AKilledRewriteLeavesTheOldOrTheNewTreeAndNoLeftovers) {
    const std::size_t folders = 40000, kills = 50;
    PhoneRoot root;
    layPhone(root, 4, {});
    std::string tree = menuSection(rootFolder, {});
    for (std::size_t k = 0; k < folders; ++k)
        tree += menuSection(app(1000 + k), {app(0), app(1)});
    root.write(kMenuTreePath, tree);

    // How long one rewrite takes here, so the kills fall before, during and after it.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runCli({"--quiet", "add", "root", app(2)}).status, 0);
    auto oneWrite =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(itemsOf("root"), Ids{app(2)});
    ASSERT_EQ(runCli({"--quiet", "rm", "root", "0"}).status, 0);
    ASSERT_EQ(root.read(kMenuTreePath), tree);

    std::mt19937 random(7);
    const std::string added =
        menuSection(rootFolder, {app(3)}) + tree.substr(menuSection(rootFolder, {}).size());
    std::size_t old = 0, renewed = 0, leftBehind = 0;
    for (std::size_t k = 0; k < kills; ++k) {
        ASSERT_EQ(root.read(kMenuTreePath), tree);
        CliProcess writer = startCli({"--quiet", "add", "root", app(3)});
        auto wait = std::chrono::microseconds(random() % static_cast<unsigned>(oneWrite.count() * 3 / 2 + 1));
        std::this_thread::sleep_for(wait);
        kill(writer.pid, SIGKILL);
        finishCli(writer);
        std::string now = root.read(kMenuTreePath);
        ASSERT_TRUE(now == tree || now == added) << "kill " << k << " after " << wait.count() << " us";
        if (now == tree)
            ++old;
        else
            ++renewed;
        if (!leftovers(root).empty())
            ++leftBehind;
        // The next write clears what the killed one left; then the tree goes back to how it was.
        ASSERT_EQ(runCli({"--quiet", "add", "--force", "root", app(4)}).status, 0);
        EXPECT_TRUE(leftovers(root).empty()) << "kill " << k;
        Ids items = itemsOf("root");
        const Ids expected = now == added ? Ids{app(3), app(4)} : Ids{app(4)};
        ASSERT_EQ(items, expected) << "kill " << k;
        for (std::size_t p = items.size(); p-- > 0;)
            ASSERT_EQ(runCli({"--quiet", "rm", "root", std::to_string(p), "--expect", items[p]}).status, 0);
    }
    std::printf("[ figures  ] %zu kills of a rewrite of %zu bytes (one takes %lld us here): %zu left the old "
                "tree, %zu the new one; %zu left temporary files, which the next write removed\n",
                kills, tree.size(), static_cast<long long>(oneWrite.count()), old, renewed, leftBehind);
}

} // namespace
