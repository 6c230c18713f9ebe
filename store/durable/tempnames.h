#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// How the store names the files it writes on the way to a change, so the writers that make them and
// the cleaner that removes what a dead writer left agree on them.
namespace tempnames {

// A rewrite's temporary file in the temporary folder: "velmora_<seconds since the epoch>.temp", or
// "velmora_<seconds>_<n>.temp" when that name is taken.
std::string tempName(std::time_t now, int attempt);
bool isTempName(std::string_view name);

// The seconds that name the temporary file a rewrite makes now: the wall clock's, unless a clock was
// set.
std::time_t nameTime();

// Makes nameTime ask clock instead of the wall clock, so that a test knows beforehand which names a
// writer will try, whatever the machine's clock does meanwhile; an empty clock puts the wall clock
// back. Not to be called while a rewrite runs.
void setNameClock(std::function<std::time_t()> clock);

// The fresh copy that replaces a file called base, made beside it: "." base ".velmora-" and six
// characters that mkstemp picks.
std::string freshPattern(std::string_view base);
bool isFreshName(std::string_view name, std::string_view base);

} // namespace tempnames
