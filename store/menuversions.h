#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// One version of the menu files: how they stood before a change.
struct MenuVersion {
    long number = 0;      // counts up from 1 and is never reused
    std::time_t when = 0; // when the change was made
    std::string change;   // what the change was, in words ("add 2 items to Games")
    long undoes = 0;      // for a change that was an undo: the version it brought back
};

// The versions of a phone's menu files kept before each change, newest last, so that any change can be
// taken back. Each version is a folder named by its number holding a copy of each file as it was, and
// an "about" file; a file that did not change since the version before is a second link to that
// version's copy, so it costs no room. Every write happens under the writers' lock.
class MenuVersions {
public:
    // The versions in dir, of which the newest keep are kept (0 keeps none).
    MenuVersions(std::string dir, std::size_t keep);

    // Where versions live: $VELMORA_HISTORY, or phoneDir, the phone's own folder for them (on its
    // flash, so they survive a reboot, in a folder of our own that none of the phone's programs
    // reads: PhoneLayout::historyDir). How many: $VELMORA_HISTORY_KEEP, or 20.
    static std::string defaultDir(const std::string& phoneDir);
    static std::size_t defaultKeep();

    const std::string& dir() const { return dir_; }
    std::size_t keepCount() const { return keep_; }

    // Every version kept, newest first; none when the folder is missing or unreadable.
    std::vector<MenuVersion> list() const;
    // The same into versions, but false, with error naming the folder, when it exists and cannot be
    // listed (a regular file, no access): that is no empty history. A missing folder holds none.
    bool list(std::vector<MenuVersion>& versions, std::string& error) const;

    // One file of the menu, under the name a version keeps it by.
    struct File {
        std::string name; // "UserMenuTree", "UserRegistry"
        std::string path; // where it is now; a file that does not exist is kept as absent
    };
    // Keeps files as they are now as a new version about change (undoes: see MenuVersion). number
    // gets the version's number; with keep 0 nothing is kept and number is 0. False, with error, when
    // the version could not be kept completely; nothing of it is left then.
    bool keep(const std::vector<File>& files, const std::string& change, long undoes, long& number,
              std::string& error);
    // Takes back a version that keep made (when the change it was kept for did not happen).
    void drop(long number);
    // Removes the oldest versions beyond the count to keep, and versions a dead writer left half made.
    void prune();

    // The path of name in version number; empty when that version did not hold the file.
    std::string fileOf(long number, const std::string& name) const;
    // Whether version number exists.
    bool has(long number) const;
    // The version an undo brings back: the newest change that is neither an undo nor taken back by
    // one; 0 when there is none.
    long undoTarget() const;

private:
    std::string dir_;
    std::size_t keep_;
};
