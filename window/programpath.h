#pragma once

#include <string>

// The directory part of a program path as dirname(3) gives it: "." when it has no "/".
std::string programDir(const std::string& programPath);

// The absolute directory of the running program's file, or empty when the system does not say.
std::string runningProgramDir();

// Appends the absolute directory of the running program to the end of PATH, so the tools that
// ship beside it are found when no other is. Never adds a relative directory.
void appendProgramDirToPath();

// The folder of velmora's icons, ending in "/": images/ in the directory of programPath (argv[0])
// as on the phone, where the icons lie beside the program. Only when that folder holds no icons of
// velmora's, the installed layout's: installedIcons (relative to the running program's directory
// runningDir, e.g. "../share/velmora/images"), if that folder exists. Else images/ beside
// programPath all the same.
std::string iconsDir(const std::string& programPath, const std::string& runningDir,
                     const std::string& installedIcons);
