#include "changerecovery.h"

#include "changetrust.h"
#include "durable/append.h"
#include "durable/filestate.h"
#include "durable/foldersync.h"
#include "durable/reallocation.h"
#include "durable/renames.h"
#include "pendingversion.h"

#include <cstdio>
#include <ostream>
#include <sys/stat.h>

namespace {

using Step = ChangeRecord::Step;

std::string pathOf(const std::vector<MenuVersions::File>& files, const std::string& name) {
    for (const MenuVersions::File& file : files) {
        if (file.name == name)
            return file.path;
    }
    return {};
}

// One target of a recorded change, as it stands now.
struct Standing {
    const ChangeRecord::Target* target;
    std::string path;
    safefile::FileState left; // as the change leaves it
    bool landed = false;
};

// Whether the target that has not landed can still be put in place.
bool canFinish(const Standing& standing, const PendingVersion& pending) {
    switch (standing.target->step) {
    case Step::Replace: {
        // The fresh file is whole: the record's state was taken after it was written and flushed. Only
        // the very file recorded (a record without its device and inode cannot say which that is), and
        // never through a link.
        struct stat st;
        return standing.target->freshKnown && ::lstat(standing.target->fresh.c_str(), &st) == 0 &&
               S_ISREG(st.st_mode) && safefile::FileState::of(st) == standing.left;
    }
    case Step::Remove: {
        // Only the very file the change was to remove, which the folder keeps a link to.
        std::string kept = pending.fileOf(standing.target->name);
        safefile::FileState now = safefile::stateOf(standing.path), was = safefile::stateOf(kept);
        return !kept.empty() && now.exists && now.device == was.device && now.inode == was.inode;
    }
    case Step::Append:
        // The bytes of an append are not recorded, so it is never finished, only taken back.
        return false;
    }
    return false;
}

bool finish(const Standing& standing) {
    std::string real = safefile::realPath(standing.path);
    if (real.empty())
        return false;
    if (standing.target->step == Step::Remove)
        return ::unlink(real.c_str()) == 0;
    return safefile::moveOver(standing.target->fresh, real);
}

bool putBack(const Standing& standing, const PendingVersion& pending) {
    const ChangeRecord::Target& target = *standing.target;
    // An append is cut back whether it landed or was killed half way; one that never began is left.
    if (target.step == Step::Append)
        return safefile::takeBackAppend(standing.path, standing.left, target.before,
                                        target.appendedKnown ? &target.appended : nullptr,
                                        pending.fileOf(target.name));
    if (!standing.landed)
        return true;
    // A folder without the file says the change made it, so it goes: only when the record can tell
    // that what is there is the change's own fresh file.
    if (target.step == Step::Replace && !target.freshKnown && pending.fileOf(target.name).empty())
        return false;
    return pending.putBack(target.name, standing.path);
}

void syncFolders(const std::vector<Standing>& standings) {
    std::vector<std::string> paths;
    for (const Standing& standing : standings)
        paths.push_back(standing.path);
    safefile::syncFoldersOf(paths);
}

// Publishes the folder of a change that landed, or drops it.
void settle(PendingVersion& pending, const ChangeRecord& record, const MenuVersions& versions,
            std::size_t keep) {
    long number = 0;
    if (keep == 0 || !record.holdsAll || !pending.publish(versions.nextNumber(), number))
        pending.drop();
}

// How many of standings are as the change leaves them, each marked.
std::size_t countLanded(std::vector<Standing>& standings) {
    std::size_t landed = 0;
    for (Standing& standing : standings) {
        standing.landed = safefile::stillIs(standing.left, safefile::stateOf(standing.path));
        landed += standing.landed;
    }
    return landed;
}

void recover(PendingVersion& pending, const MenuVersions& versions,
             const std::vector<MenuVersions::File>& files, std::size_t keep, std::ostream& log) {
    ChangeRecord record = pending.description();
    std::string why;
    if (!pending.notAFile().empty()) {
        why = whyNotOurs(pending, record, files);
    } else if (!record.whole) {
        pending.drop();
        return;
    } else if (record.phone != versions.phone()) {
        return;
    } else {
        why = whyNotOurs(pending, record, files);
    }
    if (!why.empty()) {
        log << leftAloneLine(pending.path(), why) << ".\n";
        return;
    }
    std::vector<Standing> standings;
    for (const ChangeRecord::Target& target : record.targets) {
        Standing standing{&target, pathOf(files, target.name), {}};
        standing.left = record.leftOf(target.name)->state;
        standings.push_back(standing);
    }
    const std::string change = "'" + record.change + "'";
    std::size_t landed = countLanded(standings);
    if (landed > 0 && landed < standings.size()) {
        bool finishable = true;
        for (const Standing& standing : standings)
            finishable = finishable && (standing.landed || canFinish(standing, pending));
        if (finishable) {
            for (const Standing& standing : standings) {
                if (!standing.landed)
                    finish(standing);
            }
            syncFolders(standings);
            landed = countLanded(standings);
            if (landed == standings.size())
                log << "Finished the change " << change << " that a writer killed on its way left.\n";
        }
    }
    if (landed == standings.size()) {
        settle(pending, record, versions, keep);
        return;
    }
    bool whole = true;
    for (const Standing& standing : standings)
        whole = putBack(standing, pending) && whole;
    syncFolders(standings);
    log << (whole ? "Took back the change " + change + " that a writer killed on its way left.\n"
                  : "Could not take back all of the change " + change +
                        " that a writer killed on its way left; check the menu.\n");
    pending.drop();
}

} // namespace

void recoverChanges(const MenuVersions& versions, const std::vector<MenuVersions::File>& files,
                    std::size_t keep, std::ostream& log) {
    std::vector<std::string> notFolders;
    for (const auto& pending : PendingVersion::abandoned(versions.dir(), &notFolders))
        recover(*pending, versions, files, keep, log);
    for (const std::string& path : notFolders)
        log << leftAloneLine(path, "it is no folder") << ".\n";
}
