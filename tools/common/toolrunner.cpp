/*
 * Writes usage and version text to stdout and flushes it before returning to the caller.
 */
#include "toolrunner.h"

#include <cstdio>

void printLines(std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        std::puts(line);
    }
    std::fflush(stdout);
}

void printVersion(const char* program) {
    std::printf("%s %s\n", program, VELMORA_VERSION);
    std::fflush(stdout);
}
