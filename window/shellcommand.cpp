/*
 * Builds the shell command line for ticklist. Each title, context and name passes through
 * shellQuote, so spaces and shell characters in a name stay part of one word.
 */
#include "shellcommand.h"

#include <algorithm>

namespace {

// The words ticklist takes as switches anywhere on its line; "--" itself ends its switch scan.
bool looksLikeSwitch(const std::string& name) {
    return name == "--help" || name == "--version" || name == "-t" || name == "-c" || name == "-i" ||
           name == "--";
}

} // namespace

// Inside single quotes only the quote itself is special to the shell: it's becomes 'it'\''s', and
// an empty value becomes ''.
std::string shellQuote(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string ticklistCommand(const std::string& title, const std::string& context,
                            const std::vector<std::string>& names) {
    std::string line = "ticklist -t " + shellQuote(title) + " -c " + shellQuote(context);
    if (std::any_of(names.begin(), names.end(), looksLikeSwitch)) {
        line += " --";
    }
    // Names "A" and "-t" end the line as -- 'A' 0 '-t' 0.
    for (const std::string& name : names) {
        line += ' ';
        line += shellQuote(name);
        line += " 0";
    }
    return line;
}
