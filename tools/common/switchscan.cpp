/*
 * Reads a tool's command line into switch values, and decimal texts into numbers. The scan walks
 * the arguments once and stores pointers into argv, so a result is usable only while argv lives.
 * Callers then look values up by switch name, with a fallback of their own.
 */
#include "switchscan.h"

#include <climits>
#include <cstdlib>
#include <cstring>

const char* SwitchScan::value(const char* name, const char* fallback) const {
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
}

namespace {

bool isOneOf(const char* arg, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::strcmp(arg, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// For "-t A -c" taken becomes 2, with "A" stored for -t and "" for -c, which has nothing after it.
SwitchScan scanSwitches(int argc, char** argv, std::initializer_list<const char*> names,
                        bool honourEndMarker) {
    SwitchScan scan;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            scan.help = true;
            return scan;
        }
        if (std::strcmp(arg, "--version") == 0) {
            scan.version = true;
            return scan;
        }
        if (honourEndMarker && std::strcmp(arg, "--") == 0) {
            scan.endMarker = i;
            return scan;
        }
        if (isOneOf(arg, names)) {
            scan.values[arg] = i + 1 < argc ? argv[i + 1] : "";
            ++scan.taken;
            // Steps over the value, so it is never tested as a switch itself.
            ++i;
        }
    }
    return scan;
}

long readDecimalLong(const char* text) {
    return text ? std::strtol(text, nullptr, 10) : 0;
}

int readDecimal(const char* text) {
    const long value = readDecimalLong(text);
    // With a 64-bit long, 4294967296 cast straight to a 32-bit int would become 0; here it gives
    // INT_MAX.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return int(value);
}
