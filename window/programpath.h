#pragma once

#include <string>

// The directory part of a program path as dirname(3) gives it: "." when it has no "/".
std::string programDir(const std::string& programPath);

// Appends the absolute directory of the running program to the end of PATH, so the tools that
// ship beside it are found when no other is. Never adds a relative directory.
void appendProgramDirToPath();
