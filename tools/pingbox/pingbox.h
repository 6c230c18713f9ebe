#pragma once

struct PingboxOptions;

// Runs pingbox on its command line: shows the notice until the user or its timer closes it and
// returns the exit status (1, or 0 after --help).
int runPingbox(int argc, char** argv);

// Shows the notice for options as the running application's main widget, until it closes.
int showPingbox(const PingboxOptions& options);

// Prints the usage text of --help.
void printPingboxUsage();
