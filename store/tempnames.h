#pragma once

#include <ctime>
#include <string>
#include <string_view>

// How the store names the files it writes on the way to a change, so the writers that make them and
// the cleaner that removes what a dead writer left agree on them.
namespace tempnames {

// A rewrite's temporary file in the temporary folder: "velmora_<seconds since the epoch>.temp", or
// "velmora_<seconds>_<n>.temp" when that name is taken.
std::string tempName(std::time_t now, int attempt);
bool isTempName(std::string_view name);

// The fresh copy that replaces a file called base, made beside it: "." base ".velmora-" and six
// characters that mkstemp picks.
std::string freshPattern(std::string_view base);
bool isFreshName(std::string_view name, std::string_view base);

} // namespace tempnames
