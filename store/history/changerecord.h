#pragma once

#include "durable/filestate.h"

#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

// The names in the history folder: a version's folder is its number and holds a file of each menu file
// (under the names below) and its description; a version on its way and one being pruned have folders
// of their own names, which no version number can be.
namespace historynames {
inline constexpr const char* kDescription = "about";
inline constexpr const char* kPending = ".new-"; // then six characters mkdtemp picks
inline constexpr const char* kPruned = ".old-";  // then the number it had
} // namespace historynames

// What a version's description (the file "about" in its folder) says about the change the version was
// kept for, one "key value" line each:
//
//   when 1700000000            seconds since the epoch when the change was made
//   change add 2 items to Games    what the change was, in words
//   undoes 3                   for an undo: the version it brought back
//   phone /real/am/UserMenuTree    which phone: the real path of its menu tree
//   holds all                  the folder holds every menu file as it was ("replaced": only the files
//                              the change replaces, to take it back with; such a folder is never
//                              published)
//   replace UserMenuTree 2049 140 /real/am/.UserMenuTree.velmora-Ab12Cd    a file the change puts in
//                              place: the device and inode of the fresh file that replaces it, and its
//                              path (records of older versions have the path alone)
//   remove UserRegistry        a file the change removes
//   append UserRegistry 2049 131 880 1700000000123456789   a file the change appends to in place, and
//                              its state before ("absent" when the append makes it)
//   appended UserRegistry [id]\nName = X\nType = 1\n    the bytes that append adds, after it
//   left UserMenuTree 2049 140 4242 1700000000123456789    the state the change leaves each menu file
//                              in: device, inode, size, modification time in nanoseconds ("-" when
//                              not known before it happens), or "absent"
//   end                        the description is whole
//
// Versions made before phones were recorded have the first three keys only: they belong to every phone,
// and an undo of one checks nothing. A reader ignores keys it does not know. Paths and appended bytes
// have "\" and line feeds escaped ("\\", "\n"), so each stays on its line. Pure: no I/O but the
// streams given.
struct ChangeRecord {
    enum class Step { Replace, Remove, Append };
    // One file the change writes, and how.
    struct Target {
        Step step = Step::Replace;
        std::string name;           // as the versions keep it: phonefile::kMenuTree, kUserRegistry
        std::string fresh;          // Replace: the fresh file
        safefile::FileState before; // Append: the file before it
        bool freshKnown = false;    // Replace: freshDevice and freshInode were recorded
        dev_t freshDevice = 0;
        ino_t freshInode = 0;
        bool appendedKnown = false; // Append: appended was recorded
        std::string appended;       // Append: the bytes it adds
    };
    // The state the change leaves one menu file in.
    struct Left {
        std::string name;
        safefile::FileState state;
    };

    std::time_t when = 0;
    std::string change;
    long undoes = 0;
    std::string phone;
    bool holdsAll = true;
    std::vector<Target> targets;
    std::vector<Left> left;
    bool whole = false;    // "end" was read, and every line of a target or a state made sense
    bool isChange = false; // "when" and "change" were read: a description of a change at all

    // The recorded state of name, null when none is recorded.
    const Left* leftOf(const std::string& name) const;
    // The target called name, null when the change does not write it.
    const Target* targetOf(const std::string& name) const;

    // The description's text, "end" last.
    std::string text() const;
    // Reads a description written by text (or an older one) from in.
    static ChangeRecord read(std::istream& in);
};
