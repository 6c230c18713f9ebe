#pragma once

#include <string>

// Where a path really lies, links followed.
namespace safefile {

// Where path really lies, symbolic links followed: the folder and the name in it. A path that does
// not exist yet lies under its parent folder, resolved. False when the parent folder does not exist.
bool realLocation(const std::string& path, std::string& dir, std::string& base);
// The same as one path; empty when the parent folder does not exist.
std::string realPath(const std::string& path);
// path itself, every link on the way followed (realpath); empty when it does not exist.
std::string resolved(const std::string& path);
// The folder part of path as written, nothing resolved: "." without a slash, "/" at the top.
std::string directoryOf(const std::string& path);
// The last name of path as written.
std::string baseOf(const std::string& path);

} // namespace safefile
