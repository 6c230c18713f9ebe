#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// One import of an outline (MenuStore::importOutline): what it is asked to do, and what it found.
struct OutlineImport {
    bool dryRun = false; // work the change out and describe it, write nothing
    bool force = false;  // go on when the menu changed since the outline was made

    // What the change does, one line each ("move Alarm from Tools to Main Menu, position 2").
    std::vector<std::string> changes;
    // Why the outline was refused, one line a problem ("line 4: ..."), the first screenful of them.
    std::vector<std::string> problems;
    // The folders whose item line changed since the outline was made, each as "'Tools' (uuid)".
    std::vector<std::string> changedSince;
};

// Where an outline is read from, as often as an import needs it: each call hands read a stream over
// the whole text from its start. False when the text cannot be had (read was then not called, or saw
// the stream end in a bad state); whoever gives the text says why.
using OutlineText = std::function<bool(const std::function<void(std::istream&)>& read)>;
