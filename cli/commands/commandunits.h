#pragma once

struct CliContext;

// velmora-cli's commands, one unit each (a family shares a file): each runs on a context whose command
// line has its folders resolved already, and returns the exit status (0 done, 1 the store refused or
// failed, 2 usage error). The command table (clicommands) maps the names to them.
namespace command {

int folders(CliContext& context); // listing.cpp
int ls(CliContext& context);      // listing.cpp
int apps(CliContext& context);
int tree(CliContext& context);
int check(CliContext& context);
int history(CliContext& context);
int show(CliContext& context);
int paths(CliContext& context);
int add(CliContext& context); // items.cpp
int rm(CliContext& context);  // items.cpp
int mv(CliContext& context);  // items.cpp
int mkdir(CliContext& context);
int repair(CliContext& context);
int undo(CliContext& context);
int backup(CliContext& context);        // backup.cpp
int restore(CliContext& context);       // backup.cpp
int exportOutline(CliContext& context); // outline.cpp
int importOutline(CliContext& context); // outline.cpp
int edit(CliContext& context);          // outline.cpp

} // namespace command
