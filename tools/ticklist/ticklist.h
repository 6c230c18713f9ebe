#pragma once

struct TicklistOptions;

// Runs ticklist on its command line: shows the checklist, prints the number of every checked
// item ("%.3d\n") when accepted or "Cancel!" when rejected, and returns the exit status.
int runTicklist(int argc, char** argv);

// Shows the checklist for options in the running application; prints and returns as above.
int showTicklist(const TicklistOptions& options);

// Prints the usage text of --help.
void printTicklistUsage();
