#pragma once

#include "filestate.h"
#include "uniquefd.h"

#include <string>
#include <sys/types.h>

// The store's one write in place: a line appended to a file (a folder's record to UserRegistry), made so
// that it can be recorded before it is made and taken back after.
namespace safefile {

// An append in two steps, so that what it will do can be recorded in between: prepare opens the
// regular file at path (made empty when missing) and works out the bytes (a line feed first when the
// last line has none), commit writes and flushes them. A failed commit, and takeBack after a good one,
// leave the file as it was: cut back to its size before, with its modification time (or removed
// again when prepare made it). An append never committed leaves the file as it was.
class Append {
public:
    Append() = default;
    ~Append();
    Append(const Append&) = delete;
    Append& operator=(const Append&) = delete;

    bool prepare(const std::string& path, const std::string& text, std::string& error);
    // Whether prepare would take path, refused with the same error when not, with nothing made or
    // opened for long: for a change that is only tried.
    static bool wouldTake(const std::string& path, std::string& error);
    bool commit(std::string& error);
    bool takeBack();

    // The file as prepare found it (absent when prepare made it) and as commit will leave it (its
    // modification time unknown until then).
    const FileState& before() const { return before_; }
    const FileState& landed() const { return landed_; }
    // The bytes commit appends.
    const std::string& bytes() const { return bytes_; }

private:
    UniqueFd fd_;
    std::string path_;
    std::string bytes_;
    FileState before_;
    FileState landed_;
    bool committed_ = false;
};

// Takes back an append (another writer's, perhaps killed half way through it) that was to leave the file
// at path as landed describes: cuts it back to before (size and time), or removes it when before is
// absent. Only bytes shown to be the append's go: those after before's size must be the first of
// appended, or, when the bytes are not known (appended null), the file up to before's size must be
// copyBefore's (a copy of the file before; an empty path proves nothing). True when the file is as
// before now; false, changing nothing, when it is another file, shorter than before or larger than the
// append leaves it, or its bytes are not shown to be the append's.
bool takeBackAppend(const std::string& path, const FileState& landed, const FileState& before,
                    const std::string* appended, const std::string& copyBefore = std::string());

// Appends text to the regular file at path, made when missing; a line feed goes first when the last
// line has none. sizeBefore gets the size the file had. On false the file is as it was.
bool appendToFile(const std::string& path, const std::string& text, off_t& sizeBefore, std::string& error);

} // namespace safefile
