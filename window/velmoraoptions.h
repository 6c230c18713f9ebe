#pragma once

#include <string>

// velmora's own options. Every other argument is left to the platform (Qt's -platform NAME,
// -style NAME, ...); what it does not take either is refused once it has taken its own.
struct VelmoraOptions {
    bool help = false;    // --help or -h
    bool version = false; // --version
    std::string root;     // --root DIR or --root=DIR; empty when not given
    std::string error;    // what is wrong with the command line; empty when nothing is

    // Reads the options from argv[1..argc-1] and takes them out of it: argc shrinks and the
    // arguments left keep their order. The first --help or --version ends the reading, and so
    // does an error; argv is then left as it was.
    static VelmoraOptions take(int& argc, char** argv);
};

// The usage text of --help, ending with a line feed.
const char* velmoraUsage();
