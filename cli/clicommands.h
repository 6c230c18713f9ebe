#pragma once

#include "cliarguments.h"

#include <string>
#include <vector>

struct CliContext;

// One command of velmora-cli as its user meets it: the usage, its own help, the nearest name to a
// mistyped one, the manual page and the completion all come from, or are checked against, this.
struct CliCommand {
    const char* name;
    CliArguments::Command command;
    const char* synopsis;            // the arguments after the name, as the usage shows them
    const char* summary;             // what it does, in lines that fit beside the synopsis in the usage
    const char* arguments;           // each argument and option, a line each, for its own help; may be empty
    const char* example;             // one command line, without the program's name
    int (*run)(CliContext& context); // the command's unit (commands/commandunits.h)
    bool writes;                     // it writes the menu files (and so finishes what killed writers left)
};

// Every command, in the order the usage lists them.
const std::vector<CliCommand>& cliCommands();

// The command called name; nullptr when there is none.
const CliCommand* cliCommandNamed(const std::string& name);

// The command's entry.
const CliCommand& cliCommandOf(CliArguments::Command command);

// The command whose name is nearest to word (fewest letters added, dropped or changed), when it is
// near enough to be what was meant; empty when none is.
std::string nearestCommand(const std::string& word);

// The whole usage text, ending with a line feed.
std::string cliUsage();

// The help of one command: its synopsis, what it does, its arguments and an example.
std::string cliCommandHelp(const CliCommand& command);
