#pragma once

#include "toolapplication.h"

#include <initializer_list>

// Prints each line with a line end, and flushes, for a tool's usage text.
void printLines(std::initializer_list<const char*> lines);

// Prints "NAME VERSION" and a line end, and flushes.
void printVersion(const char* program);

// The run of every dialog tool: read the command line into Options, print the usage text for
// --help or the version for --version (status 0) without any window, else show the dialog and
// return its status.
template <typename Options>
int runDialogTool(int argc, char** argv, const char* program, void (*usage)(), int (*show)(const Options&)) {
    const Options options = Options::fromArgs(argc, argv);
    if (options.help) {
        usage();
        return 0;
    }
    if (options.version) {
        printVersion(program);
        return 0;
    }
    ToolApplication app(argc > 0 ? argv[0] : nullptr);
    return show(options);
}
