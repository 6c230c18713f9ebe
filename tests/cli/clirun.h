#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// What one run of velmora-cli left: its exit status and everything it wrote.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A velmora-cli started and not yet waited for.
struct CliProcess {
    pid_t pid = -1;
    std::string dir; // holds what it writes to its standard output and error
};

// Starts the built velmora-cli with args (no shell in between), the test's environment and env
// ("NAME=value" each) on top of it. It runs in a session of its own with no terminal, so nothing it
// asks on /dev/tty reaches the person who runs the tests.
CliProcess startCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// The same with terminal (a pseudo-terminal's other side, by its path) as its controlling terminal,
// which it also has open as its descriptor 3; standard input stays /dev/null.
CliProcess startCliOnTerminal(const std::string& terminal, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {});

// Waits for it to end; what it wrote and its status (128 + the signal when a signal ended it).
CliRun finishCli(CliProcess& process);

// True once it has ended, without waiting; finishCli then gives its run.
bool cliEnded(CliProcess& process);

// startCli and finishCli.
CliRun runCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// runCli under the limits that the shell commands in limits set ("ulimit -v 262144" for a phone's
// little memory, "trap '' XFSZ; ulimit -f 1" for a full disk); they hold for the program alone.
CliRun runCliUnder(const std::string& limits, const std::vector<std::string>& args);

// env with shim preloaded into velmora-cli, to which a sanitizer runtime must not object.
std::vector<std::string> preloading(const char* shim, std::vector<std::string> env);

// Waits until state holds. Each state waited for by the tests comes by itself (a process reaches a
// point, or ends), so no time limit is guessed: a hang is for the test's own limit to catch.
void waitUntil(const std::function<bool()>& state);
