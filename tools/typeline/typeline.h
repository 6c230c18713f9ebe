#pragma once

struct TypelineOptions;

// Runs typeline on its command line: asks for one line of text, prints it (UTF-8) with a line
// end when accepted or "Cancel!" when rejected, and returns 1 when accepted, 0 otherwise.
int runTypeline(int argc, char** argv);

// Shows the text-entry dialog for options in the running application; prints and returns as above.
int showTypeline(const TypelineOptions& options);

// Prints the usage text of --help.
void printTypelineUsage();
