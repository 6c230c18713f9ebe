#pragma once

#include <string>
#include <vector>

// value as one shell word in single quotes: it reaches the program as exactly one argument with
// its bytes unchanged, whatever it holds ('\'' stands for a quote inside).
std::string shellQuote(const std::string& value);

// The command line that asks ticklist to offer names, each starting unchecked. A "--" goes before
// the names when one of them would otherwise be read as one of the tool's switches.
std::string ticklistCommand(const std::string& title, const std::string& context,
                            const std::vector<std::string>& names);
