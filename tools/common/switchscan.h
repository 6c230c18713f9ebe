#pragma once

#include <initializer_list>
#include <map>
#include <string>

// What a scan of a tool's command line found. Every switch named to the scan takes the argument
// after it as its value, whatever that holds, so "--help" as a title stays a title.
struct SwitchScan {
    bool help = false;    // "--help" stood where a switch may stand
    bool version = false; // "--version" stood there, before any "--help"
    int taken = 0;        // switches found, each with its value (or none, at the end of the line)
    int endMarker = -1;   // index of "--" when the scan honours it and met one, else -1
    std::map<std::string, const char*> values; // last value per switch; "" for a switch at the end

    // Whether a switch, or "--", was seen at all.
    bool anySwitch() const { return taken > 0 || endMarker >= 0; }

    // The value of a switch, or fallback when it was not given.
    const char* value(const char* name, const char* fallback) const;
};

// Scans argv[1..argc-1] for the named switches, "--help" and "--version"; the first of those two
// ends the scan. With honourEndMarker an argument "--" ends it too; everything after it is left
// to the caller.
SwitchScan scanSwitches(int argc, char** argv, std::initializer_list<const char*> names,
                        bool honourEndMarker = false);

// A decimal number as strtol with base 10 reads it (leading blanks and a sign allowed, reading
// stops at the first other character, no digits give 0), held to the range of int so that a
// non-zero value never turns into 0.
int readDecimal(const char* text);

// The same reading without the int limit.
long readDecimalLong(const char* text);
