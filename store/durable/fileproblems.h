#pragma once

#include <string>

// The lines and words that say why a file could not be opened, read or written.
namespace safefile {

// The system's words for error (strerror), or "not a regular file" for 0.
std::string reason(int error);
// line, a message ending in ".", with the reason for error put in front of that "."; line itself when
// error is 0 (a line without a reason the system could give keeps its own words).
std::string withReason(const std::string& line, int error);

// The line that says why path could not be opened for reading: "Open <path> failed.", or that it is
// not a regular file.
std::string openFailure(const std::string& path);
// Why path cannot be opened for reading as a regular file, in a few words for a message: the system's
// reason ("No such file or directory", "Permission denied") or "not a regular file"; empty when it can.
std::string openProblem(const std::string& path);

// The line that says path is not a regular file and was left as it is.
std::string notRegular(const std::string& path);
// The line that says a write of path failed and left it unchanged; error: why, an errno value, 0 when
// the system gave none (the content's writer gave up).
std::string writeFailed(const std::string& path, int error = 0);

} // namespace safefile
