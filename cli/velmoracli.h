#pragma once

#include "cliarguments.h"

#include <iosfwd>

// velmora-cli's run of one command line on one store: what every command says before its answer, the
// folders it was given by name found, then the command's unit (clicommands). Answers go to out; the
// store's log and the program's own messages go to err.
class VelmoraCli {
public:
    VelmoraCli(std::ostream& out, std::ostream& err);

    // Runs the command of args; the exit status: 0 done, 1 the store refused or failed, 2 usage error.
    int run(const CliArguments& args);

private:
    std::ostream& out_;
    std::ostream& err_;
};
