#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace safefile {

// What a file is on disk, enough to tell whether it is still the one seen before: which file (device
// and inode), its size and when its content last changed, in nanoseconds. Our writers replace a file
// by a rename, so a file they replace changes inode; the one write in place, UserRegistry's append,
// and an edit in place by another program change size or time.
struct FileState {
    static constexpr long long kUnknownTime = -1;

    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = kUnknownTime; // nanoseconds since the epoch

    static FileState of(const struct stat& st);
    bool operator==(const FileState& other) const;
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

// The state of the file at path, links followed; absent when nothing is there.
FileState stateOf(const std::string& path);
// The state of the open file fd.
FileState stateOf(int fd);
// Whether now is still the file recorded describes; a recorded time of kUnknownTime is not compared.
bool stillIs(const FileState& recorded, const FileState& now);
// Whether the open file fd is a regular file.
bool isRegular(int fd);

} // namespace safefile
