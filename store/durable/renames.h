#pragma once

#include <string>

// Giving a file a second name, and putting a file under another name.
namespace safefile {

// Gives the regular file from a second name, to (which must not exist); false with errno set.
bool linkNew(const std::string& from, const std::string& to);
// Puts the file from in place of the file to by one rename (what a writer that was killed had made
// ready, or a version's file put back); false with errno set.
bool moveOver(const std::string& from, const std::string& to);
// Renames from to to only when nothing is at to; false with errno set (EEXIST when something is).
// Where the system cannot rename without replacing, the name is checked first: the rename can then
// only ever replace an empty folder that appeared in between, never a file or a folder with anything
// in it (a rename onto those fails).
bool renameNoReplace(const std::string& from, const std::string& to);

} // namespace safefile
