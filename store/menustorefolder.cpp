#include "menustore.h"

#include "format/folderrecord.h"
#include "format/identifier.h"
#include "menuchange.h"
#include "newfolders.h"

bool MenuStore::writeFolder(MenuChange& change, const std::string& parent, const std::string& id,
                            const std::string& name) {
    // The new folder's section is written by the same rewrite that lists it in its parent, so its empty
    // item line can never be taken for the parent's.
    return appendFolderRecords(change, {id}, {name}) &&
           change.rewriteTree({addStep(parent, {id}, folderrecord::section(id, {}))});
}

bool MenuStore::newFolder(const std::string& name, std::string* createdId) {
    return newFolder(currentFolder, name, createdId).done;
}

StoreResult MenuStore::newFolder(const std::string& parent, const std::string& name, std::string* createdId) {
    return outcome(makeNewFolder(parent, name, createdId));
}

bool MenuStore::makeNewFolder(const std::string& parent, const std::string& name, std::string* createdId) {
    clearRefusal();
    // A nameless record is never read back, so the folder could not be listed or entered; a line feed
    // in the name would write lines of its own into the registry.
    if (name.empty())
        return refuse("A folder needs a name, no folder created.");
    if (name.find('\n') != std::string::npos)
        return refuse("A folder name cannot hold a line feed, no folder created.");
    // A dry run writes the folder nowhere, so it needs no identifier of its own.
    std::string id = dryRun ? folderrecord::dryRunId(0) : folderrecord::freshId();
    if (!isCanonicalUuid(id))
        return refuse("uuidgen gave no identifier, no folder created.");

    MenuChange change(changeContext(), dryRun);
    if (!change.held() || !targetTakesItems(parent))
        return false;
    std::string what = "create folder " + name + " in " + changeName(parent);
    if (!writeFolder(change, parent, id, name) || !change.commit(what))
        return false;
    if (dryRun)
        return true;
    userRegistry->load();
    if (createdId)
        *createdId = id;
    return true;
}
