#pragma once

#include "registryentry.h"
#include "registryrecords.h"

#include <iosfwd>
#include <string>
#include <vector>

// Reads the sections of a registry file from in and appends each complete record to entries, in the
// order they were completed. Logs one "." per record and the conversion failures to log. The items of
// the first "Apps" line of an "[AutoRun]" section (the applications the phone starts itself, split as
// an item line is) are appended to autoRun; reading the records does not depend on them.
void readRegistry(std::istream& in, std::vector<RegistryEntry>& entries, std::vector<std::string>& autoRun,
                  std::ostream& log);

// The same records, lines and log read from in in large blocks, each line seen in place, and each
// record stored in records (not indexed: the caller calls records.index()).
void readRegistry(std::streambuf& in, RegistryRecords& records, std::vector<std::string>& autoRun,
                  std::ostream& log);
