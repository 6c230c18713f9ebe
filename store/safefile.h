#pragma once

#include "uniquefd.h"

#include <ctime>
#include <functional>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <sys/types.h>

// Every file the store opens, creates, replaces or appends to goes through here, so the rules for
// doing that safely live in one place.
namespace safefile {

// Opens an existing regular file for reading; an invalid descriptor when it cannot (missing, a
// directory, a device, ...).
UniqueFd openForReading(const std::string& path);

// How a read of a whole file went.
enum class ReadResult {
    Read,    // opened and read to its end
    Missing, // could not be opened for reading (absent, not a regular file, no access)
    Failed,  // opened, but a read error cut the file short; what read saw ends there
};

// Opens the regular file at path and hands read a stream over it. read is not called when the file
// could not be opened.
ReadResult readFile(const std::string& path, const std::function<void(std::istream&)>& read);

// The line that says why path could not be opened for reading: "Open <path> failed.", or that it is
// not a regular file.
std::string openFailure(const std::string& path);

// Creates a new temporary file in dir named after the time now (tempnames::tempName), with the next
// attempt's name when one is already taken. Nothing that already exists is ever opened, followed or
// truncated. dir is made when it is missing. On success fd is open for reading and writing, holds an
// flock that tells the leftover cleaner the file is in use, and path names the file; on failure path
// names the first name tried.
bool createTemp(const std::string& dir, std::time_t now, UniqueFd& fd, std::string& path);

// Copies everything in to out; false when a write failed (a read error looks like the end of in, so
// the caller checks its source).
bool copyAll(std::streambuf& in, std::streambuf& out);

// Replaces the regular file at target (after following symbolic links) with what write puts into the
// buffer it is given. The new content goes to a fresh file beside the target, which takes the target's
// permission bits and replaces it only when write returned true and every byte reached the disk. On
// false the target is as it was, nothing is left behind and error says why.
bool replaceFile(const std::string& target, const std::function<bool(std::streambuf&)>& write,
                 std::string& error);

// A replacement in two steps, so that several files can be replaced together: prepare writes all of
// the new content into a fresh file beside the target (or, for a removal, only checks the target), and
// commit puts it in place with one rename (or removes the target). A prepared replacement that is
// never committed leaves nothing behind.
class Replacement {
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // As replaceFile's first half; a target that does not exist yet is created (mode 0644 less the
    // umask) when create is true.
    bool prepare(const std::string& target, const std::function<bool(std::streambuf&)>& write, bool create,
                 std::string& error);
    // The target is to go; one that does not exist is already gone.
    bool prepareRemoval(const std::string& target, std::string& error);
    bool commit(std::string& error);

private:
    std::string target_; // as given, for messages
    std::string real_;   // the file itself, links followed
    std::string fresh_;  // the new content, empty for a removal
    bool removal_ = false;
    bool prepared_ = false;
};

// Appends text to the regular file at path, made when missing; a line feed goes first when the last
// line has none. sizeBefore gets the size the file had. On false the file is as it was.
bool appendToFile(const std::string& path, const std::string& text, off_t& sizeBefore, std::string& error);

// Where path really lies, symbolic links followed: the folder and the name in it. A path that does
// not exist yet lies under its parent folder, resolved. False when the parent folder does not exist.
bool realLocation(const std::string& path, std::string& dir, std::string& base);

// Cuts the regular file at path back to size (to take back an append); false when it cannot.
bool truncateTo(const std::string& path, off_t size);

} // namespace safefile
