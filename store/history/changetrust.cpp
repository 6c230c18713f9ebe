/*
 * Judges whether the record in a pending folder may be obeyed, by holding it against itself and
 * against this phone's list of files. whyNotOurs gives the first objection in words, and an empty
 * string means the record holds up. Recovery asks it before acting on a folder, while
 * distrustedChanges puts the same question to the folders present and just collects the lines to
 * show.
 */
#include "changetrust.h"

#include "durable/filestate.h"
#include "durable/reallocation.h"
#include "durable/tempnames.h"

#include <set>

namespace {

using Step = ChangeRecord::Step;

const MenuVersions::File* fileNamed(const std::vector<MenuVersions::File>& files, const std::string& name) {
    for (const MenuVersions::File& file : files) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

// A fresh file is made beside the file it replaces, where that really lies, under the store's own name.
bool isFreshBeside(const std::string& fresh, const std::string& target) {
    std::string dir, base;
    std::size_t slash = fresh.rfind('/');
    // For a target really at /real/am/UserMenuTree, the fresh path must split at its last slash
    // into /real/am and a fresh name made for UserMenuTree. The folders are compared as text, so
    // another spelling of the same folder does not match.
    return safefile::realLocation(target, dir, base) && slash != std::string::npos &&
           fresh.substr(0, slash) == dir && tempnames::isFreshName(fresh.substr(slash + 1), base);
}

// Size and time are left out on purpose: an append changes both while the file stays the same one.
bool sameFile(const safefile::FileState& a, dev_t device, ino_t inode) {
    return a.exists && a.device == device && a.inode == inode;
}

// Whether what the record says of one target agrees with itself; why says how it does not.
bool targetHoldsUp(const ChangeRecord::Target& target, const safefile::FileState& left,
                   const std::string& path, std::string& why) {
    switch (target.step) {
    case Step::Replace:
        if (!left.exists) {
            why = "it replaces " + target.name + " and leaves it absent";
            return false;
        }
        if (!isFreshBeside(target.fresh, path)) {
            why = "its fresh file for " + target.name + ", " + target.fresh + ", is none the store makes";
            return false;
        }
        // A rename keeps device and inode, so the state left must carry those of the fresh file.
        // Records without them skip this check.
        if (target.freshKnown && !sameFile(left, target.freshDevice, target.freshInode)) {
            why = "its fresh file for " + target.name + " is not the file it is left as";
            return false;
        }
        return true;
    case Step::Remove:
        if (left.exists) {
            why = "it removes " + target.name + " and leaves it there";
            return false;
        }
        return true;
    case Step::Append: {
        // An append that makes its file starts from nothing, so the bytes it adds are then the
        // whole file.
        const off_t from = target.before.exists ? target.before.size : 0;
        bool agrees =
            left.exists && (!target.before.exists ||
                            (sameFile(left, target.before.device, target.before.inode) && left.size >= from));
        // With the bytes recorded the size must fit exactly: 880 before and 20 appended must leave
        // 900. Without them it is enough that the file did not shrink.
        if (agrees && target.appendedKnown)
            agrees = left.size == from + static_cast<off_t>(target.appended.size());
        if (!agrees)
            why = "its append to " + target.name + " does not agree with the state it leaves it in";
        return agrees;
    }
    }
    return false;
}

} // namespace

// After an empty answer each target has a file of this phone's and a recorded state it leaves.
// Recovery relies on that when it uses the result of leftOf without testing for null.
std::string whyNotOurs(const PendingVersion& pending, const ChangeRecord& record,
                       const std::vector<MenuVersions::File>& files) {
    std::string stray = pending.notAFile();
    if (!stray.empty())
        return "it holds " + stray + ", which is no regular file";
    std::set<std::string> named;
    for (const ChangeRecord::Target& target : record.targets) {
        const MenuVersions::File* file = fileNamed(files, target.name);
        if (!file)
            return "it names " + target.name + ", which is no file of this phone's";
        // A file named twice would be counted and put back twice, against states that could
        // differ.
        if (!named.insert(target.name).second)
            return "it names " + target.name + " twice";
        const ChangeRecord::Left* left = record.leftOf(target.name);
        if (!left)
            return "it does not say what it leaves " + target.name + " as";
        std::string why;
        if (!targetHoldsUp(target, left->state, file->path, why))
            return why;
    }
    return {};
}

std::string leftAloneLine(const std::string& path, const std::string& why) {
    // Has no full stop, as recovery adds its own when it logs the line.
    return path + " is no change of ours (" + why + "), left alone";
}

std::vector<std::string> distrustedChanges(const MenuVersions& versions,
                                           const std::vector<MenuVersions::File>& files) {
    std::vector<std::string> lines, notFolders;
    for (const auto& pending : PendingVersion::present(versions.dir(), &notFolders)) {
        // A record not whole yet is a living writer's on its way, or a dead one's that never began; one
        // of another phone's is that phone's to judge. No writer of ours puts anything but files there.
        ChangeRecord record = pending->description();
        // An entry that is no regular file is reported even when the record is unfinished or
        // another phone's, because whyNotOurs looks for it before it reads any target.
        std::string why = pending->notAFile().empty() && (!record.whole || record.phone != versions.phone())
                              ? std::string()
                              : whyNotOurs(*pending, record, files);
        if (!why.empty())
            lines.push_back(leftAloneLine(pending->path(), why));
    }
    for (const std::string& path : notFolders)
        lines.push_back(leftAloneLine(path, "it is no folder"));
    return lines;
}
