#pragma once

#include "registryentry.h"

#include <iosfwd>
#include <vector>

// Reads the sections of a registry file from in and appends each complete record to entries, in the
// order they were completed. Logs one "." per record and the conversion failures to log.
void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::ostream& log);
