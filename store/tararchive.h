#pragma once

#include <ctime>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

// Tar archives in the POSIX ustar form, which tar and every archive tool open: the form of the menu's
// backups.
namespace tararchive {

struct Member {
    std::string name;    // a relative path, at most 100 bytes
    std::string content; // the file's bytes
    unsigned mode = 0644;
    std::time_t mtime = 0;
};

// Writes members as one archive, two empty blocks at its end; false when a write failed or a name does
// not fit the form (longer than 100 bytes, or holding a NUL).
bool write(std::streambuf& out, const std::vector<Member>& members);

// Reads the regular files of an archive; false, with error, when in is not a whole archive of this form
// (a broken checksum, a member cut short, no end).
bool read(std::istream& in, std::vector<Member>& members, std::string& error);

} // namespace tararchive
