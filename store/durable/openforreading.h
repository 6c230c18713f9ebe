#pragma once

#include "uniquefd.h"

#include <string>

namespace safefile {

// Opens an existing regular file for reading; an invalid descriptor when it cannot (missing, a
// directory, a device, ...).
UniqueFd openForReading(const std::string& path);
// The same; error gets why it could not (an errno value, 0 for a file that is there but neither a
// regular file nor a directory), 0 when it opened.
UniqueFd openForReading(const std::string& path, int& error);

} // namespace safefile
