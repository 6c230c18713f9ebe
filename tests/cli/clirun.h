#pragma once

#include <string>
#include <vector>

// What one run of velmora-cli left: its exit status and everything it wrote.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built velmora-cli with args (no shell in between) and the test's environment.
CliRun runCli(const std::vector<std::string>& args);
