#pragma once

#include <cstdint>
#include <iosfwd>

// The store's progress log. It goes to standard output unless its owner points it elsewhere.
std::ostream& storeLog();

// Sends the log to out from now on; nullptr discards it.
void setStoreLog(std::ostream* out);

// Writes count progress dots to log in blocks, so a million of them cost a few writes.
void logDots(std::ostream& log, std::uint64_t count);
