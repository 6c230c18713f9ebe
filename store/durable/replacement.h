#pragma once

#include "filestate.h"

#include <functional>
#include <streambuf>
#include <string>

// Every menu file, catalogue, version file and backup archive the store replaces is replaced here, so
// the rules for replacing a file safely live in one place: the new content goes to a fresh file beside
// the target, reaches the disk, and takes the target's name by one rename. Two put a file that is
// already whole and flushed in place by that one rename themselves (moveOver, renames.h): the
// recovery of a killed writer's change, with the fresh file that writer made ready, and a pending
// version taking a change back, with the very file the change replaced. No writer of ours writes a
// file in place but one: the append of a folder's record to UserRegistry (mkdir and import), which
// Append makes (append.h) and can take back. The store reads through readFile and openForReading and
// makes its new files through createTemp, copyToNew and writeNew; the backup too opens its members
// with openForReading, and its archive is a Replacement. Three open what they need themselves, for a
// lock and no content: the writers' lock (WriterLock holds the tree's folder open), a pending version
// (PendingVersion holds its folder and the history folder while it makes one), and the leftover sweep
// (leftovers.cpp lists the temporary folder itself and opens a leftover, never through a link, to see
// that no living writer holds it before it removes it).
namespace safefile {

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

} // namespace safefile
