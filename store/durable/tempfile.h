#pragma once

#include "uniquefd.h"

#include <ctime>
#include <string>

// The temporary files a writer makes on the way to a change, and the mark that keeps the leftover
// cleaner off them while the writer lives.
namespace safefile {

// Creates a new temporary file in dir named after the time now (tempnames::tempName), with the next
// attempt's name when one is already taken. Nothing that already exists is ever opened, followed or
// truncated. dir is made when it is missing. On success fd is open for reading and writing, holds an
// flock that tells the leftover cleaner the file is in use, and path names the file; on failure path
// names the first name tried.
bool createTemp(const std::string& dir, std::time_t now, UniqueFd& fd, std::string& path);

// Takes the flock on the open file fd that a writer holds on each file it makes on the way to a
// change, for as long as it lives: the leftover cleaner removes only files nobody holds.
void markInUse(int fd);

} // namespace safefile
