#pragma once

#include <string>
#include <vector>

// The command line of velmora-cli, checked for form: options, a known command, the right number of
// arguments, folders and identifiers in canonical form, positions as numbers. Whether a position
// exists in its folder is checked later, against the menu tree.
struct CliArguments {
    std::string root; // --root DIR, empty when not given
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::string command;
    std::string folder;           // folders, ls, add, rm, mkdir; the source of mv
    std::string destination;      // mv
    std::vector<std::string> ids; // add
    std::vector<int> positions;   // rm, mv
    std::string catalogue;        // apps
    std::string name;             // mkdir

    // Fills the fields from argv; false with error set when the command line is not of the form.
    bool parse(int argc, char** argv, std::string& error);
};

// The usage text, ending with a line feed.
const char* cliUsage();
