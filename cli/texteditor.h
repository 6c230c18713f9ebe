#pragma once

#include <string>

// The person's own text editor, as crontab -e and visudo run it.
namespace texteditor {

// The editor the environment names: $VISUAL, else $EDITOR, else vi (an empty value counts as none).
std::string chosen();

// path as one word of the shell: in single quotes, each quote in it written '\''.
std::string shellQuoted(const std::string& path);

// Runs editor on path and waits for it: editor goes to the shell as it is, so one given with its
// options ("code -w") works, and path quoted, so no name of a file changes the command. While it runs
// the terminal's interrupt and quit keys go to the editor alone. Its exit status; 128 and the signal
// when a signal ended it; -1 when no shell could be started.
int run(const std::string& editor, const std::string& path);

} // namespace texteditor
