#include "menustore.h"

#include "folderrecord.h"
#include "identifier.h"
#include "safefile.h"
#include "sectionline.h"
#include "storelog.h"
#include "treerewrite.h"

#include <ostream>
#include <unistd.h>

bool MenuStore::writeFolder(const std::string& id, const std::string& name) {
    std::ostream& log = storeLog();
    log << "Creating folder " << name << '\n';
    const std::string& registryPath = userRegistry->path;
    bool registryExisted = ::access(registryPath.c_str(), F_OK) == 0;
    off_t sizeBefore = 0;
    std::string why;
    if (!safefile::appendToFile(registryPath, folderrecord::text(id, name), sizeBefore, why))
        return refuse(why);

    // The new folder's section is written by the same rewrite that lists it in the current folder, so
    // its empty item line can never be taken for the current folder's.
    if (rewrite({addStep(currentFolder, {id}, {sectionline::headerLine(id), sectionline::itemLine({})})}))
        return true;
    if (registryExisted)
        safefile::truncateTo(registryPath, sizeBefore);
    else
        ::unlink(registryPath.c_str());
    return false;
}

bool MenuStore::newFolder(const std::string& name, std::string* createdId) {
    clearRefusal();
    // A nameless record is never read back, so the folder could not be listed or entered; a line feed
    // in the name would write lines of its own into the registry.
    if (name.empty())
        return refuse("A folder needs a name, no folder created.");
    if (name.find('\n') != std::string::npos)
        return refuse("A folder name cannot hold a line feed, no folder created.");
    std::string id = folderrecord::freshId();
    if (!isCanonicalUuid(id))
        return refuse("uuidgen gave no identifier, no folder created.");

    WriterLock lock;
    if (!beginChange(lock))
        return false;
    bool made = commitChange("create folder " + name + " in " + changeName(currentFolder),
                             [&](long) { return writeFolder(id, name); });
    if (!made)
        return false;
    userRegistry->load();
    if (createdId)
        *createdId = id;
    return true;
}
