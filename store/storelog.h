#pragma once

#include <iosfwd>

// The store's progress log. It goes to standard output unless its owner points it elsewhere.
std::ostream& storeLog();

// Sends the log to out from now on; nullptr discards it.
void setStoreLog(std::ostream* out);
