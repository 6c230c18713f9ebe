#pragma once

#include "registryentry.h"

#include <iosfwd>
#include <string>
#include <vector>

// Reads the sections of a registry file from in and appends each complete record to entries, in the
// order they were completed. Logs one "." per record and the conversion failures to log. The items of
// the first "Apps" line of an "[AutoRun]" section (the applications the phone starts itself, split as
// an item line is) are appended to autoRun; reading the records does not depend on them.
void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::vector<std::string>& autoRun,
                  std::ostream& log);
