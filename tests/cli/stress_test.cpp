// Many writers on one phone at once, every kind of change mixed, and afterwards an account of every
// change that said it was made: the history, replayed version by version, must hold each of them once.
#include "clirun.h"
#include "history/menuversions.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

const std::string kHistory = "/ezx_user/.velmora/history";

std::string app(std::size_t k) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zx", k);
    return id;
}

std::string writerFolder(std::size_t w) {
    return "5aaaaaaa-0000-4000-8000-00000000000" + std::to_string(w);
}

// The catalogues that no change writes, the same on every phone of the test.
void layCatalogues(const PhoneRoot& phone, std::size_t apps) {
    std::string installed;
    for (std::size_t k = 0; k < apps; ++k)
        installed += registryRecord(app(k), "App " + std::to_string(k), 3);
    phone.write(kInstalledDBPath, installed);
    phone.write(kSysRegistryPath, "");
    phone.write(kCardRegistryPath, "");
}

// A command that said it made its change, with what it printed.
struct Success {
    std::vector<std::string> args;
    std::string out;
    std::string kind() const { return args[0]; }
    // A repair that found nothing to mend made no change, and keeps no version.
    bool changes() const {
        return kind() != "repair" || out.find("added\t") != std::string::npos ||
               out.find("removed\t") != std::string::npos;
    }
};

// The menu files of one moment: a version's, or the phone's at the end.
struct Files {
    std::string tree, registry;
    bool operator==(const Files& other) const { return tree == other.tree && registry == other.registry; }
};

Files filesIn(const std::string& dir) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::string("<missing>");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return {read(dir + "/UserMenuTree"), read(dir + "/UserRegistry")};
}

// Runs success's command on a scratch phone holding from; what it leaves.
Files replay(const PhoneRoot& scratch, const Files& from, const Success& success) {
    fs::remove_all(scratch.at("/ezx_user/.velmora"));
    scratch.write(kMenuTreePath, from.tree);
    if (from.registry == "<missing>")
        fs::remove(scratch.at(kUserRegistryPath));
    else
        scratch.write(kUserRegistryPath, from.registry);
    std::vector<std::string> args{"--root", scratch.dir(), "--quiet"};
    args.insert(args.end(), success.args.begin(), success.args.end());
    std::vector<std::string> env{"VELMORA_HISTORY_KEEP=0"};
    if (success.kind() == "mkdir") {
        // The same identifier the command got.
        scratch.write("/bin/uuidgen", "#!/bin/sh\necho " + success.out.substr(0, 36) + "\n");
        chmod(scratch.at("/bin/uuidgen").c_str(), 0755);
        env.push_back("PATH=" + scratch.at("/bin") + ":/usr/bin:/bin");
    }
    runCli(args, env);
    return {scratch.read(kMenuTreePath), scratch.read(kUserRegistryPath)};
}

// The word a version's description begins with for a command of this kind.
std::string changeWord(const std::string& kind) {
    static const std::map<std::string, std::string> words{
        {"add", "add"}, {"rm", "remove"}, {"mv", "move"}, {"mkdir", "create"}, {"repair", "repair"}};
    auto found = words.find(kind);
    return found == words.end() ? "" : found->second;
}

// Finds an order of the writers' changes, each writer's in its own order, that makes the history: each
// version's change, run on the files the version holds, gives the files the next version holds. An undo
// gives the files of the version it took back, the one the rule of undo names. Writers that ran the
// same command (two repairs) may have to be tried both ways, so it searches, remembering where it
// failed.
struct Account {
    const std::vector<std::vector<Success>>& done;
    const std::vector<MenuVersion>& versions;
    const std::vector<Files>& states;
    const PhoneRoot& scratch;
    std::map<std::tuple<std::size_t, std::size_t, std::size_t>, bool> explained;
    std::set<std::pair<std::size_t, std::vector<std::size_t>>> failedAt;
    std::size_t replays = 0;
    std::size_t deepest = 0;

    // Whether writer w's change i makes version k's change.
    bool explains(std::size_t k, std::size_t w, std::size_t i) {
        auto key = std::make_tuple(k, w, i);
        auto known = explained.find(key);
        if (known != explained.end())
            return known->second;
        const Success& success = done[w][i];
        const MenuVersion& version = versions[k];
        bool yes = false;
        if (version.undoes > 0) {
            std::vector<MenuVersion> before(versions.begin(), versions.begin() + static_cast<long>(k));
            std::reverse(before.begin(), before.end());
            auto target = std::find_if(versions.begin(), versions.end(),
                                       [&](const MenuVersion& v) { return v.number == version.undoes; });
            yes = success.kind() == "undo" &&
                  success.out == "brought back version " + std::to_string(version.undoes) + "\n" &&
                  version.undoes == MenuVersions::undoTarget(before) && target != versions.end() &&
                  states[k + 1] == states[static_cast<std::size_t>(target - versions.begin())];
        } else if (version.change.rfind(changeWord(success.kind()) + " ", 0) == 0) {
            ++replays;
            yes = replay(scratch, states[k], success) == states[k + 1];
        }
        explained[key] = yes;
        return yes;
    }

    bool from(std::size_t k, std::vector<std::size_t> next) {
        for (std::size_t w = 0; w < done.size(); ++w)
            while (next[w] < done[w].size() && !done[w][next[w]].changes())
                ++next[w];
        deepest = std::max(deepest, k);
        if (k == versions.size()) {
            for (std::size_t w = 0; w < done.size(); ++w)
                if (next[w] != done[w].size())
                    return false;
            return true;
        }
        if (failedAt.count({k, next}))
            return false;
        for (std::size_t w = 0; w < done.size(); ++w) {
            if (next[w] < done[w].size() && explains(k, w, next[w])) {
                ++next[w];
                if (from(k + 1, next))
                    return true;
                --next[w];
            }
        }
        failedAt.insert({k, next});
        return false;
    }
};

TEST(Stress, EveryChangeThatSaidItWasMadeIsInTheHistory) {
    const std::size_t writers = 8, commands = 30, appsEach = commands;
    PhoneRoot phone;
    layCatalogues(phone, writers * appsEach);
    std::string user, top;
    std::string sections;
    std::vector<std::string> topItems;
    for (std::size_t w = 0; w < writers; ++w) {
        user += registryRecord(writerFolder(w), "Writer " + std::to_string(w), 1);
        topItems.push_back(writerFolder(w));
        sections += menuSection(writerFolder(w), {});
    }
    phone.write(kUserRegistryPath, user);
    phone.write(kMenuTreePath, menuSection(rootFolder, topItems) + sections);
    const std::vector<std::string> env{"VELMORA_LOCK_WAIT=120", "VELMORA_HISTORY_KEEP=100000"};

    std::vector<std::vector<Success>> done(writers);
    std::vector<int> refused(writers, 0), failed(writers, 0);
    // The adds and folders made each writer asked for: nothing can refuse them (no --expect, no undo of
    // another's change), so each must be made, whatever the others do meanwhile.
    std::vector<std::size_t> sure(writers, 0);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 random(static_cast<unsigned>(w) + 1);
            std::size_t nextApp = w * appsEach;
            auto run = [&](std::vector<std::string> args) {
                std::vector<std::string> quiet{"--root", phone.dir(), "--quiet"};
                quiet.insert(quiet.end(), args.begin(), args.end());
                CliRun r = runCli(quiet, env);
                sure[w] += args[0] == "add" || args[0] == "mkdir";
                if (r.status == 0)
                    done[w].push_back({args, r.out});
                refused[w] += r.status == 1;
                failed[w] += r.status != 0 && r.status != 1;
            };
            // rm or mv of an item of the writer's own folder, at the position ls shows it at now.
            auto takeOne = [&](bool move) {
                CliRun listed = runCli({"--root", phone.dir(), "--quiet", "ls", writerFolder(w)});
                std::vector<std::string> ids;
                std::istringstream lines(listed.out);
                for (std::string line; std::getline(lines, line);)
                    ids.push_back(line.substr(line.find('\t') + 1, 36));
                if (ids.empty())
                    return false;
                std::size_t p = random() % ids.size();
                std::vector<std::string> args{move ? "mv" : "rm", writerFolder(w), std::to_string(p),
                                              "--expect", ids[p]};
                if (move)
                    args.insert(args.end(), {"--to", "root"});
                run(args);
                return true;
            };
            for (std::size_t i = 0; i < commands; ++i) {
                auto pick = random() % 20;
                if (pick < 3 && takeOne(false))
                    continue;
                if (pick >= 3 && pick < 5 && takeOne(true))
                    continue;
                if (pick >= 5 && pick < 8)
                    run({"mkdir", "root", "W" + std::to_string(w) + "-" + std::to_string(i)});
                else if (pick >= 8 && pick < 11)
                    run({"repair"});
                else if (pick >= 11 && pick < 14)
                    run({"undo"});
                else
                    run({"add", writerFolder(w), app(nextApp++)});
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    // The versions in order, and the files after each change: a version holds the files before its
    // change, so what change k made is version k + 1's files, or the phone's own after the last.
    nlohmann::json history =
        nlohmann::json::parse(runCli({"--root", phone.dir(), "--quiet", "--json", "history"}).out);
    std::vector<MenuVersion> versions; // oldest first
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        MenuVersion version;
        version.number = (*it)["number"].get<long>();
        version.change = (*it)["change"].get<std::string>();
        version.undoes = it->contains("undoes") ? (*it)["undoes"].get<long>() : 0;
        versions.push_back(version);
    }
    std::vector<Files> states;
    for (const MenuVersion& version : versions)
        states.push_back(filesIn(phone.at(kHistory + "/" + std::to_string(version.number))));
    states.push_back(filesIn(phone.at("/ezx_user/download/appwrite/am")));

    PhoneRoot scratch;
    layCatalogues(scratch, writers * appsEach);
    Account account{done, versions, states, scratch, {}, {}};
    bool accounted = account.from(0, std::vector<std::size_t>(writers, 0));
    EXPECT_TRUE(accounted) << "no order of the writers' changes makes the history; the furthest it goes is "
                           << account.deepest << " of " << versions.size() << " versions, then "
                           << (account.deepest < versions.size() ? versions[account.deepest].change : "");
    for (std::size_t w = 0; w < writers; ++w) {
        EXPECT_EQ(failed[w], 0) << "writer " << w;
        auto made = std::count_if(done[w].begin(), done[w].end(),
                                  [](const Success& s) { return s.kind() == "add" || s.kind() == "mkdir"; });
        EXPECT_GT(sure[w], 0u) << "writer " << w << " asked for no add and no folder";
        EXPECT_EQ(static_cast<std::size_t>(made), sure[w]) << "writer " << w << "'s adds and folders";
    }
    std::size_t successes = 0;
    for (const auto& list : done)
        for (const Success& s : list)
            successes += s.changes();
    EXPECT_EQ(successes, versions.size()) << "one version for each change that said it was made";
    // Nothing a person would have to mend beyond what these changes may leave on purpose.
    std::istringstream found(runCli({"--root", phone.dir(), "--quiet", "check"}).out);
    for (std::string line; std::getline(found, line);) {
        std::string kind = line.substr(0, line.find('\t'));
        EXPECT_TRUE(kind == "unlisted" || kind == "twice-in-folder" || kind == "in-several-folders") << line;
    }
    int refusals = 0;
    for (int r : refused)
        refusals += r;
    std::printf("[ figures  ] %zu writers x %zu commands: %zu changes made and found in %zu versions (%zu "
                "replays), %d refused\n",
                writers, commands, successes, versions.size(), account.replays, refusals);
}

} // namespace
