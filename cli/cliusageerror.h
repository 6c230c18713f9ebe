#pragma once

#include <string>

// What a usage error prints: the fault on one line, then where to find the usage.
std::string cliUsageError(const std::string& fault);
