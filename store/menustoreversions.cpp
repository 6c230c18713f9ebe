#include "menustore.h"

#include "durable/fdreadbuf.h"
#include "durable/safefile.h"
#include "durable/storelog.h"
#include "menuchange.h"
#include "safety/changetrust.h"

#include <algorithm>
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
    std::string tree = versions.fileOf(number, "UserMenuTree");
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
    if (!change.replace("UserMenuTree", copyOf(tree)) ||
        !change.replace("UserRegistry", copyOf(versions.fileOf(number, "UserRegistry"))) ||
        !change.commit(what, undoes))
        return false;
    userRegistry->load();
    return true;
}

bool MenuStore::undo(long* broughtBack, bool force) {
    clearRefusal();
    MenuChange change(*this);
    if (!change.held())
        return false;
    const std::vector<MenuVersion>& listed = change.versions();
    long target = MenuVersions::undoTarget(listed);
    if (target == 0)
        return refuse("Nothing to undo in " + versions.dir() + ".");
    std::string what;
    for (const MenuVersion& version : listed) {
        if (version.number == target)
            what = version.change;
    }
    if (broughtBack)
        *broughtBack = target;
    return bringBackVersion(change, listed, target, "undo " + what, target, force);
}

bool MenuStore::bringBack(long number, bool force) {
    clearRefusal();
    MenuChange change(*this);
    if (!change.held())
        return false;
    const std::vector<MenuVersion>& listed = change.versions();
    if (std::none_of(listed.begin(), listed.end(),
                     [number](const MenuVersion& v) { return v.number == number; }))
        return refuse("No version " + std::to_string(number) + " in " + versions.dir() + ".");
    return bringBackVersion(change, listed, number, "bring back version " + std::to_string(number), 0, force);
}

std::vector<std::string> MenuStore::distrustedChanges() const {
    return ::distrustedChanges(versions, menuFiles());
}
