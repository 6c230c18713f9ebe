#pragma once

#include "uniquefd.h"

#include <ctime>
#include <functional>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Every menu file, catalogue, version file and backup the store reads, creates, copies, links,
// replaces, appends to or flushes goes through here, so the rules for doing that safely live in one
// place. Three open folders of their own, for a lock and no content: the writers' lock (WriterLock
// holds the tree's folder), a pending version (PendingVersion holds its folder and the history
// folder while it makes one), and the leftover sweep (leftovers.cpp opens a leftover, never through a
// link, to see that no living writer holds it before it removes it).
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

// Opens an existing regular file for reading; an invalid descriptor when it cannot (missing, a
// directory, a device, ...).
UniqueFd openForReading(const std::string& path);
// The same; error gets why it could not (an errno value, 0 for a file that is there but neither a
// regular file nor a directory), 0 when it opened.
UniqueFd openForReading(const std::string& path, int& error);

// The system's words for error (strerror), or "not a regular file" for 0.
std::string reason(int error);
// line, a message ending in ".", with the reason for error put in front of that "."; line itself when
// error is 0 (a line without a reason the system could give keeps its own words).
std::string withReason(const std::string& line, int error);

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

// The line that says why path could not be opened for reading: "Open <path> failed.", or that it is
// not a regular file.
std::string openFailure(const std::string& path);
// Why path cannot be opened for reading as a regular file, in a few words for a message: the system's
// reason ("No such file or directory", "Permission denied") or "not a regular file"; empty when it can.
std::string openProblem(const std::string& path);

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
    // Puts the new content in place with one rename (or removes the target) and flushes the folder.
    bool commit(std::string& error);
    // The same without the flush, for a caller that puts several files in place and flushes their
    // folder once after the last (syncFolder).
    bool put(std::string& error);

    bool isRemoval() const { return removal_; }
    // The file itself, links followed; empty for a removal of a target that is not there.
    const std::string& real() const { return real_; }
    // The fresh file, until it is put in place; empty for a removal.
    const std::string& fresh() const { return fresh_; }
    // The state the target will have once the new content is in place: the fresh file's (a rename
    // keeps a file's inode, size and time), absent for a removal.
    const FileState& landed() const { return landed_; }

private:
    std::string target_; // as given, for messages
    std::string real_;   // the file itself, links followed
    std::string fresh_;  // the new content, empty for a removal
    FileState landed_;
    bool removal_ = false;
    bool prepared_ = false;
};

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

// Whether the regular files a and b hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b);
// Makes the file to (which must not exist) with the content of the regular file from, flushed to the
// disk, mode 0600. False, with errno set and nothing left at to, when it cannot.
bool copyToNew(const std::string& from, const std::string& to);
// Makes the file path (which must not exist) holding text, flushed to the disk, mode 0600. False, with
// errno set and nothing left at path, when it cannot.
bool writeNew(const std::string& path, const std::string& text);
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
// Makes the folder dir and the folders above it, as far as they are missing; false with errno set.
bool makeFolders(const std::string& dir);
// Flushes the folder's entries to the disk: after a rename or a link the entry itself must reach the
// disk, or a crash can bring the old name back.
void syncFolder(const std::string& dir);
// The names in dir but "." and ".."; false, with errno set, when dir cannot be listed.
bool listNames(const std::string& dir, std::vector<std::string>& names);
// The same, none when dir cannot be listed.
std::vector<std::string> namesIn(const std::string& dir);
// The names in the open folder dirFd but "." and ".."; none when it cannot be listed.
std::vector<std::string> namesIn(int dirFd);
// Opens the folder at path itself, for removing entries relative to it (unlinkat): a link of that name
// is not followed, so nothing outside is reached through it; invalid when path is no folder.
UniqueFd openFolder(const std::string& path);

// Where path really lies, symbolic links followed: the folder and the name in it. A path that does
// not exist yet lies under its parent folder, resolved. False when the parent folder does not exist.
bool realLocation(const std::string& path, std::string& dir, std::string& base);
// The same as one path; empty when the parent folder does not exist.
std::string realPath(const std::string& path);
// Flushes, once each, the folders where paths really lie: after renames onto them.
void syncFoldersOf(const std::vector<std::string>& paths);

} // namespace safefile
