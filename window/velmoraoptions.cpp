/*
 * Separates velmora's own options from the rest of the command line and supplies the usage text.
 * take gathers foreign arguments in rest and writes them back over argv only after the loop has
 * seen every argument, so an early return leaves argc and argv untouched.
 */
#include "velmoraoptions.h"

#include <cstring>
#include <vector>

const char* velmoraUsage() {
    return "usage: velmora [--root DIR]\n"
           "       velmora --help | --version\n"
           "The main-menu organiser of EZX phones: browse the menu tree and move, add, remove and create\n"
           "entries, one at a time or many at once. Every change is confirmed first.\n"
           "  --root DIR  work on a copy of a phone's files in DIR, their paths kept (wins over "
           "VELMORA_ROOT)\n"
           "Keys: F1 options, F2 exit or back, Tab between the lists, Up/Down, Return, Escape.\n"
           "Exit status: 0 when nothing was confirmed since start, 1 when an action was confirmed or a\n"
           "folder name asked for, 2 on a usage error.\n";
}

VelmoraOptions VelmoraOptions::take(int& argc, char** argv) {
    VelmoraOptions options;
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            return options;
        }
        if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
            return options;
        }
        if (std::strcmp(arg, "--root") != 0 && std::strncmp(arg, "--root=", 7) != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        // Only "--root" and "--root=..." get this far, so index 6 holds either the terminating
        // zero or the "=".
        const bool joined = arg[6] == '=';
        if (!joined && i + 1 >= argc) {
            options.error = "--root needs a directory";
            return options;
        }
        // The separate form takes the next argument whatever it is, even "--help". When the option
        // is repeated, the last directory wins.
        options.root = joined ? arg + 7 : argv[++i];
        if (options.root.empty()) {
            options.error = "--root needs a directory";
            return options;
        }
    }
    // Only a command line read to its end is changed.
    argc = 1 + int(rest.size());
    for (std::size_t k = 0; k < rest.size(); ++k) {
        argv[k + 1] = rest[k];
    }
    // Keeps the list null-terminated at its new length, as C and C++ programs expect of argv.
    argv[argc] = nullptr;
    return options;
}
