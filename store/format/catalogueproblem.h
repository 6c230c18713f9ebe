#pragma once

#include <string>

// A catalogue the store could not read: which file, where, and why. What only that file names is then
// unknown to every reader, so listings show it under noDataName and the check and the repair cannot
// tell a stray identifier from one of its records.
struct CatalogueProblem {
    std::string file;    // the catalogue's name, one of phonefile's (format/phonefiles.h)
    std::string path;    // the path it was read from
    std::string onPhone; // where the phone keeps it, to copy it from
    std::string reason;  // why it could not be read: "No such file or directory", "not a regular file", ...

    // One line for a person: the file, its path and the reason, and what that means for the listings.
    std::string warning() const;
};
