// Times commands side by side, so that each meets the machine in the same state as the others:
//   bench_interleave [--memory BYTES] ROUNDS SPEC [A/B...]
// Every round runs each command of SPEC once, in the file's order, after a sync() that is not timed
// (so one command's unwritten pages never land in the next one's flushes), and times it from its
// start to its end. It then prints two markdown tables: each command's minimum and median, and for
// each ratio A/B asked for (A and B name commands) the minimum and median of that ratio taken within
// each round. With --memory, the first table also gives each command's peak resident memory over its
// runs and that peak as a multiple of BYTES (the size of the files it reads, say).
//
// SPEC holds one command a line: its name, a tab, and its arguments separated by tabs; arguments of
// the form NAME=VALUE before the program set its environment, as env(1) does. Lines starting with #
// are skipped. The commands read and write /dev/null; their errors go to ours, and one that fails
// ends the run with status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string name;
    std::vector<std::string> env;  // NAME=VALUE, over the inherited environment
    std::vector<std::string> args; // the program first
    std::vector<double> seconds;   // one a round
    long peakKiB = 0;              // the largest resident set of its runs
};

bool isAssignment(const std::string& arg) {
    std::size_t equals = arg.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    for (std::size_t i = 0; i < equals; ++i) {
        char c = arg[i];
        if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (i > 0 && c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool readSpec(const char* path, std::vector<Command>& commands) {
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Command command;
        std::getline(fields, command.name, '\t');
        for (std::string field; std::getline(fields, field, '\t');) {
            if (command.args.empty() && isAssignment(field))
                command.env.push_back(field);
            else
                command.args.push_back(field);
        }
        if (command.args.empty()) {
            std::fprintf(stderr, "bench_interleave: %s has no program\n", command.name.c_str());
            return false;
        }
        commands.push_back(std::move(command));
    }
    return !commands.empty();
}

// The inherited environment with the command's assignments put over it.
std::vector<std::string> environmentOf(const Command& command) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    for (const std::string& assignment : command.env) {
        std::string name = assignment.substr(0, assignment.find('=') + 1);
        env.erase(
            std::remove_if(env.begin(), env.end(),
                           [&name](const std::string& e) { return e.compare(0, name.size(), name) == 0; }),
            env.end());
        env.push_back(assignment);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings)
        list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

// Runs the command once; its time in seconds, or a negative number when it could not run or failed.
// Its peak resident memory goes into the command's.
double runOnce(Command& command) {
    std::vector<std::string> args = command.args, env = environmentOf(command);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto started = std::chrono::steady_clock::now();
    pid_t child = -1;
    int spawned = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), envp.data());
    int status = 0;
    struct rusage usage {};
    bool waited = spawned == 0 && wait4(child, &status, 0, &usage) == child;
    auto ended = std::chrono::steady_clock::now();
    command.peakKiB = std::max(command.peakKiB, usage.ru_maxrss);
    posix_spawn_file_actions_destroy(&files);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_interleave: %s failed (%s)\n", command.name.c_str(),
                     command.args[0].c_str());
        return -1;
    }
    return std::chrono::duration<double>(ended - started).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string milliseconds(double seconds) {
    double ms = seconds * 1000;
    char text[32];
    std::snprintf(text, sizeof text, ms < 10 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms);
    return text;
}

const Command* named(const std::vector<Command>& commands, const std::string& name) {
    for (const Command& command : commands) {
        if (command.name == name)
            return &command;
    }
    std::fprintf(stderr, "bench_interleave: no command named %s\n", name.c_str());
    return nullptr;
}

// With memoryBytes above 0, each command's peak memory too, in MiB and as a multiple of memoryBytes.
void printTimes(const std::vector<Command>& commands, double memoryBytes) {
    bool memory = memoryBytes > 0;
    if (memory)
        std::printf(
            "| command | min | median | peak memory | x %.0f MiB |\n| --- | --- | --- | --- | --- |\n",
            memoryBytes / (1 << 20));
    else
        std::printf("| command | min | median |\n| --- | --- | --- |\n");
    for (const Command& command : commands) {
        double least = *std::min_element(command.seconds.begin(), command.seconds.end());
        std::printf("| %s | %s | %s |", command.name.c_str(), milliseconds(least).c_str(),
                    milliseconds(median(command.seconds)).c_str());
        if (memory) {
            double bytes = static_cast<double>(command.peakKiB) * 1024;
            std::printf(" %.0f MiB | %.2f |", bytes / (1 << 20), bytes / memoryBytes);
        }
        std::printf("\n");
    }
}

bool printRatios(const std::vector<Command>& commands, int count, char** asked) {
    std::printf("\n| ratio, within each round | min | median |\n| --- | --- | --- |\n");
    for (int i = 0; i < count; ++i) {
        std::string pair = asked[i];
        std::size_t slash = pair.find('/');
        const Command* a = slash == std::string::npos ? nullptr : named(commands, pair.substr(0, slash));
        const Command* b = a ? named(commands, pair.substr(slash + 1)) : nullptr;
        if (!b)
            return false;
        std::vector<double> ratios;
        for (std::size_t round = 0; round < a->seconds.size(); ++round)
            ratios.push_back(a->seconds[round] / b->seconds[round]);
        std::printf("| %s / %s | %.2f | %.2f |\n", a->name.c_str(), b->name.c_str(),
                    *std::min_element(ratios.begin(), ratios.end()), median(ratios));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    double memoryBytes = 0;
    if (argc >= 3 && std::string(argv[1]) == "--memory") {
        memoryBytes = std::atof(argv[2]);
        argc -= 2;
        argv += 2;
    }
    int rounds = argc >= 3 ? std::atoi(argv[1]) : 0;
    std::vector<Command> commands;
    if (rounds < 1 || !readSpec(argv[2], commands)) {
        std::fprintf(stderr, "usage: bench_interleave [--memory BYTES] ROUNDS SPEC [A/B...]\n");
        return 2;
    }
    for (int round = 0; round < rounds; ++round) {
        for (Command& command : commands) {
            sync();
            double seconds = runOnce(command);
            if (seconds < 0)
                return 1;
            command.seconds.push_back(seconds);
        }
    }
    printTimes(commands, memoryBytes);
    return printRatios(commands, argc - 3, argv + 3) ? 0 : 1;
}
