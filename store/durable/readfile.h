#pragma once

#include "filestate.h"

#include <functional>
#include <iosfwd>
#include <string>

// Reading a whole file as a stream, and saying how the read went.
namespace safefile {

// How a read of a whole file went, and why it went wrong when it did.
struct ReadResult {
    enum Outcome {
        Read,    // opened and read to its end
        Missing, // could not be opened for reading (absent, not a regular file, no access)
        Failed,  // opened, but a read error cut the file short; what read saw ends there
    };
    Outcome outcome = Read;
    int error = 0; // the failed open's or read's errno (for Missing, as openForReading gives it)

    bool operator==(Outcome other) const { return outcome == other; }
    bool operator!=(Outcome other) const { return outcome != other; }
};

// How a read that went wrong went wrong, to follow the name of the file: " to its end" when it opened
// but could not be read through, then ": " and the reason; empty for a read that went well.
std::string unreadReason(const ReadResult& read);

// Opens the regular file at path and hands read a stream over it. read is not called when the file
// could not be opened.
ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read);
// The same, and state gets the state of the file that was read (taken from the open file, so it is the
// one read even when the name is replaced meanwhile), or of whatever is at path when none could be.
ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read,
                    FileState& state);

// The same for the regular file name in the open folder dirFd, never through a link of that name
// (Missing then).
ReadResult readFileAt(int dirFd, const std::string& name, const std::function<void(std::istream&)>& read);

} // namespace safefile
