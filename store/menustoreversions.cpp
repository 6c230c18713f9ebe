#include "menustore.h"

#include "fdreadbuf.h"
#include "safefile.h"
#include "storelog.h"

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

} // namespace

bool MenuStore::writeMenuFiles(const NewContent& tree, const NewContent& registry, long version) {
    // Both new files are written in full before either replaces its file, so a failure in writing
    // leaves both as they were.
    safefile::Replacement newTree, newRegistry;
    std::string why;
    bool prepared = (tree.absent ? newTree.prepareRemoval(menuTreePath, why)
                                 : newTree.prepare(menuTreePath, tree.write, true, why)) &&
                    (registry.absent ? newRegistry.prepareRemoval(userRegistry->path, why)
                                     : newRegistry.prepare(userRegistry->path, registry.write, true, why));
    if (!prepared)
        return refuse(why);
    if (!newRegistry.commit(why))
        return refuse(why);
    if (!newTree.commit(why)) {
        // The registry went first: put it back as the version holds it.
        std::string back;
        if (version > 0) {
            safefile::Replacement undo;
            NewContent before = copyOf(versions.fileOf(version, "UserRegistry"));
            if (before.absent ? undo.prepareRemoval(userRegistry->path, back)
                              : undo.prepare(userRegistry->path, before.write, true, back))
                undo.commit(back);
        }
        return refuse(why);
    }
    return true;
}

bool MenuStore::bringBackVersion(long number, const std::string& change, long undoes) {
    std::string tree = versions.fileOf(number, "UserMenuTree");
    if (tree.empty())
        return refuse("Version " + std::to_string(number) + " holds no menu tree, nothing changed.");
    storeLog() << "Bringing back version " << number << '\n';
    bool done = commitChange(
        change,
        [&](long kept) {
            return writeMenuFiles(copyOf(tree), copyOf(versions.fileOf(number, "UserRegistry")), kept);
        },
        undoes);
    if (done)
        userRegistry->load();
    return done;
}

bool MenuStore::undo(long* broughtBack) {
    clearRefusal();
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    long target = versions.undoTarget();
    if (target == 0)
        return refuse("Nothing to undo in " + versions.dir() + ".");
    std::string change;
    for (const MenuVersion& version : versions.list()) {
        if (version.number == target)
            change = version.change;
    }
    if (broughtBack)
        *broughtBack = target;
    return bringBackVersion(target, "undo " + change, target);
}

bool MenuStore::bringBack(long number) {
    clearRefusal();
    WriterLock lock;
    if (!beginChange(lock))
        return false;
    if (!versions.has(number))
        return refuse("No version " + std::to_string(number) + " in " + versions.dir() + ".");
    return bringBackVersion(number, "bring back version " + std::to_string(number), 0);
}
