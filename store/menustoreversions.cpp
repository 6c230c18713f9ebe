#include "menustore.h"

#include "durable/fdreadbuf.h"
#include "durable/filebytes.h"
#include "durable/filestate.h"
#include "durable/openforreading.h"
#include "durable/readfile.h"
#include "durable/storelog.h"
#include "format/registryreader.h"
#include "format/treesections.h"
#include "history/changetrust.h"
#include "menuchange.h"

#include <algorithm>
#include <functional>
#include <istream>
#include <ostream>

namespace {

// A writer of the content of the file at path.
MenuStore::NewContent copyOf(const std::string& path) {
    if (path.empty())
        return {true, {}};
    return {false, [path](std::streambuf& out) {
                UniqueFd fd = safefile::openForReading(path);
                if (!fd.valid())
                    return false;
                FdReadBuf in(fd.get());
                return safefile::copyAll(in, out) && !in.failed();
            }};
}

// The files of the menu that are no longer as the newest of versions left them, joined for a message
// ("UserMenuTree and UserRegistry"); empty when they all are, or when that version recorded nothing.
std::string changedSince(const std::vector<MenuVersion>& versions,
                         const std::vector<MenuVersions::File>& files) {
    std::string changed;
    if (versions.empty())
        return changed;
    for (const MenuVersions::File& file : files) {
        const ChangeRecord::Left* left = versions.front().leftOf(file.name);
        if (left && !safefile::stillIs(left->state, safefile::stateOf(file.path)))
            changed += (changed.empty() ? "" : " and ") + file.name;
    }
    return changed;
}

} // namespace

bool MenuStore::bringBackVersion(MenuChange& change, const std::vector<MenuVersion>& listed, long number,
                                 const std::string& what, long undoes, bool force) {
    // A version keeps a file the change made as absent; anything else in a file's place was put there
    // by hand, and bringing it back as absent would remove the live file.
    for (const MenuVersions::File& file : menuFiles()) {
        if (versions.holdsOtherThanAFile(number, file.name))
            return refuse("Version " + std::to_string(number) + "'s " + file.name +
                          " is not a regular file, nothing changed.");
    }
    std::string tree = versions.fileOf(number, phonefile::kMenuTree);
    if (tree.empty())
        return refuse("Version " + std::to_string(number) + " holds no menu tree, nothing changed.");
    // Another program's edit since the newest change would be lost without a trace: bringing back a
    // version replaces both files whole.
    std::string changed = force ? std::string() : changedSince(listed, menuFiles());
    if (!changed.empty())
        return refuse(
            changed + (changed.find(" and ") == std::string::npos ? " was" : " were") +
            " changed by another program since the last change, nothing undone; --force undoes anyway.");
    storeLog() << "Bringing back version " << number << '\n';
    if (!change.replace(phonefile::kMenuTree, copyOf(tree)) ||
        !change.replace(phonefile::kUserRegistry,
                        copyOf(versions.fileOf(number, phonefile::kUserRegistry))) ||
        !change.commit(what, undoes))
        return false;
    userRegistry->load();
    return true;
}

StoreResult MenuStore::undo(long* broughtBack, bool force) {
    return outcome(makeUndo(broughtBack, force));
}

bool MenuStore::makeUndo(long* broughtBack, bool force) {
    clearRefusal();
    MenuChange change(changeContext());
    if (!change.held())
        return false;
    const std::vector<MenuVersion>& listed = change.versions();
    long target = MenuVersions::undoTarget(listed);
    if (target == 0)
        return refuse("Nothing to undo in " + versions.dir() +
                      "; undo NUMBER brings back the files as they were before version NUMBER (history lists "
                      "them).");
    std::string what;
    for (const MenuVersion& version : listed) {
        if (version.number == target)
            what = version.change;
    }
    if (broughtBack)
        *broughtBack = target;
    return bringBackVersion(change, listed, target, "undo " + what, target, force);
}

StoreResult MenuStore::bringBack(long number, bool force) {
    return outcome(makeBringBack(number, force));
}

bool MenuStore::makeBringBack(long number, bool force) {
    clearRefusal();
    MenuChange change(changeContext());
    if (!change.held())
        return false;
    const std::vector<MenuVersion>& listed = change.versions();
    if (std::none_of(listed.begin(), listed.end(),
                     [number](const MenuVersion& v) { return v.number == number; }))
        return refuse("No version " + std::to_string(number) + " in " + versions.dir() + ".");
    return bringBackVersion(change, listed, number, "bring back version " + std::to_string(number), 0, force);
}

namespace {

// Reads one menu state's file into state; false with why when it is there and cannot be read to its
// end. A file that is not there reads as empty: a version keeps a file the change made as absent.
bool readInto(const std::string& path, const std::function<void(std::istream&)>& read, std::string& why,
              safefile::FileState* state = nullptr) {
    if (path.empty())
        return true;
    safefile::FileState seen;
    safefile::ReadResult result = safefile::readFile(path, read, seen);
    if (state)
        *state = seen;
    if (result != safefile::ReadResult::Failed)
        return true;
    why = "cannot read " + path + " to its end";
    return false;
}

// The menu as the files at tree and registry hold it; the states of the files read go into states.
bool readState(const std::string& tree, const std::string& registry, MenuState& state, std::string& why,
               safefile::FileState* states = nullptr) {
    std::ostream quiet(nullptr); // the records' progress dots are no part of an answer
    std::vector<std::string> autoRun;
    return readInto(
               tree, [&state](std::istream& in) { state.sections = readTreeSections(in); }, why,
               states ? &states[0] : nullptr) &&
           readInto(
               registry, [&](std::istream& in) { readRegistry(in, state.records, autoRun, quiet); }, why,
               states ? &states[1] : nullptr);
}

} // namespace

bool MenuStore::versionReport(long number, VersionReport& report, std::string& why) const {
    std::vector<MenuVersion> listed;
    if (!versions.list(listed, why))
        return false;
    if (listed.empty()) {
        why = "No version in " + versions.dir() + ".";
        return false;
    }
    if (number == 0)
        number = listed.front().number;
    // Newest first, so the last one newer than number is the change right after it.
    const MenuVersion* next = nullptr;
    const MenuVersion* found = nullptr;
    for (const MenuVersion& version : listed) {
        if (version.number > number)
            next = &version;
        if (version.number == number)
            found = &version;
    }
    if (!found) {
        why = "No version " + std::to_string(number) + " in " + versions.dir() + ".";
        return false;
    }
    report.version = *found;
    MenuState before, after;
    if (!readState(versions.fileOf(number, phonefile::kMenuTree),
                   versions.fileOf(number, phonefile::kUserRegistry), before, why))
        return false;
    report.changedSince.clear();
    if (next) {
        if (!readState(versions.fileOf(next->number, phonefile::kMenuTree),
                       versions.fileOf(next->number, phonefile::kUserRegistry), after, why))
            return false;
    } else {
        const std::vector<MenuVersions::File> files = menuFiles();
        safefile::FileState states[2];
        if (!readState(files[0].path, files[1].path, after, why, states))
            return false;
        // Checked on the very files read, so a change landing meanwhile is never passed off as this one.
        for (std::size_t k = 0; k < files.size(); ++k) {
            const ChangeRecord::Left* left = found->leftOf(files[k].name);
            if (left && !safefile::stillIs(left->state, states[k]))
                report.changedSince += (report.changedSince.empty() ? "" : " and ") + files[k].name;
        }
    }
    report.changes = changesBetween(before, after, [this](const std::string& id, RegistryEntry& entry) {
        return installedDB->find(id, entry) || cardRegistry->find(id, entry) || sysRegistry->find(id, entry);
    });
    return true;
}

std::vector<std::string> MenuStore::distrustedChanges() const {
    return ::distrustedChanges(versions, menuFiles());
}
