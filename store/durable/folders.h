#pragma once

#include "uniquefd.h"

#include <string>
#include <vector>

// Making, listing and opening folders.
namespace safefile {

// Makes the folder dir and the folders above it, as far as they are missing; false with errno set.
bool makeFolders(const std::string& dir);
// The names in dir but "." and ".."; false, with errno set, when dir cannot be listed.
bool listNames(const std::string& dir, std::vector<std::string>& names);
// The same, none when dir cannot be listed.
std::vector<std::string> namesIn(const std::string& dir);
// The names in the open folder dirFd but "." and ".."; none when it cannot be listed.
std::vector<std::string> namesIn(int dirFd);
// Opens the folder at path itself, for removing entries relative to it (unlinkat): a link of that name
// is not followed, so nothing outside is reached through it; invalid when path is no folder.
UniqueFd openFolder(const std::string& path);

} // namespace safefile
