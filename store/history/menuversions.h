#pragma once

#include "changerecord.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// One version of the menu files: how they stood before a change, and what its description says of the
// change (when, what, which phone, the state it left the files in).
struct MenuVersion : ChangeRecord {
    long number = 0; // counts up from 1 and is never reused
};

// The versions of a phone's menu files kept before each change, so that any change can be taken back.
// Each version is a folder named by its number holding a copy of each file as it was and a
// description (ChangeRecord); the copy is the replaced file itself where the change replaced it, and a
// file that did not change since the version before is a second link to that version's copy, so it
// costs no room. Versions of several phones may share one folder (VELMORA_HISTORY): each phone sees
// only its own, and a version made before phones were recorded counts as every phone's. Versions are
// made by MenuChange, under the writers' lock, through PendingVersion.
class MenuVersions {
public:
    // The versions in dir of the phone whose menu tree really lies at phone (links followed).
    MenuVersions(std::string dir, std::string phone);

    // Where versions live: $VELMORA_HISTORY, or phoneDir, the phone's own folder for them (on its
    // flash, so they survive a reboot, in a folder of our own that none of the phone's programs
    // reads: PhoneLayout::historyDir).
    static std::string defaultDir(const std::string& phoneDir);
    // How many to keep: $VELMORA_HISTORY_KEEP, or 20. False, with error naming the value, when it is no
    // whole number of versions: a history the user did not ask for is no safe guess.
    static bool defaultKeep(std::size_t& keep, std::string& error);

    const std::string& dir() const { return dir_; }
    const std::string& phone() const { return phone_; }

    // One file of the menu, under the name a version keeps it by.
    struct File {
        std::string name; // phonefile::kMenuTree, kUserRegistry
        std::string path; // where it is now
    };

    // This phone's versions, newest first; none when the folder is missing or unreadable.
    std::vector<MenuVersion> list() const;
    // The same into versions, but false, with error naming the folder, when it exists and cannot be
    // listed (a regular file, no access): that is no empty history. A missing folder holds none. A
    // numbered entry that is no version (a file, a folder without a description, a description that
    // is none) is left out, and said in skipped, one line each, when skipped is given.
    bool list(std::vector<MenuVersion>& versions, std::string& error,
              std::vector<std::string>* skipped = nullptr) const;

    // The path of name in version number (no description is read); empty when that version did not hold
    // the file as a regular file.
    std::string fileOf(long number, const std::string& name) const;
    // Whether version number holds something called name that is no regular file (a link, a folder):
    // no copy of the file, and no sign that it was absent either.
    bool holdsOtherThanAFile(long number, const std::string& name) const;
    // The versions an undo took back, among versions (a list's).
    static std::set<long> takenBack(const std::vector<MenuVersion>& versions);
    // The version an undo brings back, among versions: the newest change that is neither an undo nor
    // taken back by one; 0 when there is none.
    static long undoTarget(const std::vector<MenuVersion>& versions);

    // The number the next version gets: one more than the largest numeric name in the folder, of any
    // phone, version or not. Reads the folder's names only.
    long nextNumber() const;
    // The newest version, of any phone: the one whose files an unchanged file may be linked to (their
    // bytes compared first, see fileOf); 0 when there is none. Reads no description, only whether there
    // is one.
    long newestNumber() const;

    // Removes this phone's oldest versions beyond keep. A version is renamed out of the way first and
    // emptied there, so no kill leaves a numbered folder half emptied; what a killed prune left is for
    // clearLeftovers, which every change calls before it begins. Reads the descriptions only when there may
    // be more versions than keep, and not at all when known gives the numbers of this phone's versions (read
    // under the writers' lock by the change that prunes).
    void prune(std::size_t keep, const std::vector<long>* known = nullptr) const;
    // Removes what a prune of this phone's killed on its way left; for the next writer, before it
    // begins.
    void clearLeftovers() const;

private:
    // Removes the folders among names that a killed prune left, but another phone's.
    void removePruned(const std::vector<std::string>& names) const;
    // list, and strays gets the numbered names that are no version.
    bool scan(std::vector<MenuVersion>& versions, std::string& error, std::vector<std::string>* skipped,
              std::vector<std::string>* strays) const;
    // Whether a description belongs to this phone.
    bool ours(const ChangeRecord& record) const;

    std::string dir_;
    std::string phone_;
};
