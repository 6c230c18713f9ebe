/*
 * Builds the store over one phone's files and answers what a folder holds and where the user
 * stands in the menu. Listings run in two steps: the identifiers are read afresh from the tree on
 * disk, then each is looked up in the catalogues held in memory. A listing therefore shows a
 * changed tree at once, but a changed catalogue only after a refresh. The current folder and the
 * history of folders above it are the navigation state, and the forms without a folder argument
 * pass the current folder on.
 */
#include "menustore.h"

#include "durable/readfile.h"
#include "durable/reallocation.h"
#include "durable/storelog.h"
#include "format/treereader.h"

#include <istream>
#include <ostream>

namespace {

// Which phone a version belongs to: the real path of its menu tree, links followed, so that every path
// to one phone's files names the same phone.
std::string phoneOf(const std::string& treePath) {
    std::string real = safefile::realPath(treePath);
    // When no real path comes back, the path as given stands in, so the phone still has a name to
    // keep its versions under.
    return real.empty() ? treePath : real;
}

} // namespace

MenuStore::MenuStore(const std::string& treePath) : MenuStore(treePath, PhoneLayout::current()) {}

MenuStore::MenuStore(const std::string& treePath, const PhoneLayout& phone)
    : layout(phone), installedDB(std::make_unique<AppRegistry>(phone.installedDB.path)),
      cardRegistry(std::make_unique<AppRegistry>(phone.cardRegistry.path)),
      sysRegistry(std::make_unique<AppRegistry>(phone.sysRegistry.path)),
      userRegistry(std::make_unique<AppRegistry>(phone.userRegistry.path)),
      versions(MenuVersions::defaultDir(phone.historyDir.path), phoneOf(treePath)) {
    menuTreePath = treePath;
    currentFolder = rootFolder;
}

MenuStore::~MenuStore() = default;

MenuCatalogues MenuStore::catalogues() const {
    return {*installedDB, *cardRegistry, *sysRegistry, *userRegistry};
}

void MenuStore::refreshCatalogues() {
    for (AppRegistry* registry :
         {installedDB.get(), cardRegistry.get(), sysRegistry.get(), userRegistry.get()})
        registry->refresh();
}

bool MenuStore::resolveListing(const std::string& id, RegistryEntry& entry) const {
    return catalogues().listingEntry(id, entry);
}

void MenuStore::readFolderItems(const std::string& folder, std::vector<std::string>& ids, int& count) {
    count = 0;
    std::ostream& log = storeLog();
    safefile::ReadResult read = safefile::readFile(menuTreePath, [&](std::istream& in) {
        log << "Reading " << menuTreePath;
        auto lines = findItemLines(in, {folder});
        // A folder without an item line in the tree is no error: nothing is appended and count
        // stays 0.
        auto found = lines.find(folder);
        if (found != lines.end()) {
            // The count is what was actually read: stray separators can push items off the line.
            for (std::string& id : splitItemLine(found->second)) {
                // The list is appended to, not cleared, so count can differ from its size: with 2
                // identifiers already in it and 3 on the line, it ends with 5 and count is 3.
                ids.push_back(std::move(id));
                ++count;
                log << '.';
            }
        }
        log << "ok\n";
    });
    if (read == safefile::ReadResult::Missing)
        log << "Open file " << menuTreePath << " failed.\n";
}

void MenuStore::listFolders(const std::string& folder, std::vector<RegistryEntry>& folders, int& count) {
    count = 0;
    std::vector<std::string> ids;
    int read = 0;
    readFolderItems(folder, ids, read);
    std::ostream& log = storeLog();
    log << "Initialize data ";
    for (const std::string& id : ids) {
        RegistryEntry entry;
        // Items that are unknown or no folder are skipped, so an index here is not a position on
        // the item line: for application, folder, application, folder the second folder has index
        // 1 but position 3.
        if (resolveListing(id, entry) && entry.isFolder()) {
            folders.push_back(std::move(entry));
            ++count;
            log << '.';
        }
    }
    log << "ok\n";
}

void MenuStore::listItems(const std::string& folder, std::vector<RegistryEntry>& entries, int& count) {
    count = 0;
    std::vector<std::string> ids;
    int read = 0;
    readFolderItems(folder, ids, read);
    std::ostream& log = storeLog();
    log << "Initialize application list";
    // A big folder would otherwise copy every record twice and grow the list many times over.
    entries.reserve(entries.size() + ids.size());
    for (const std::string& id : ids) {
        RegistryEntry entry;
        // An unknown identifier still gets a record, which keeps the entries in step with the item
        // line. For a list that came in empty, an entry's index is thus its position there, as
        // removing and moving by position need.
        if (!resolveListing(id, entry)) {
            entry.uuid = id;
            entry.name = noDataName;
            entry.type = 0;
        }
        entries.push_back(std::move(entry));
        log << '.';
    }
    count = static_cast<int>(ids.size());
    log << "ok\n";
}

void MenuStore::readFolderItems(std::vector<std::string>& ids, int& count) {
    readFolderItems(currentFolder, ids, count);
}

void MenuStore::listFolders(std::vector<RegistryEntry>& folders, int& count) {
    listFolders(currentFolder, folders, count);
}

void MenuStore::listItems(std::vector<RegistryEntry>& entries, int& count) {
    listItems(currentFolder, entries, count);
}

void MenuStore::changeFolder(const std::string& uuid, int push) {
    // The caller going up passes history's last entry itself, which the pop below would destroy.
    std::string target = uuid;
    // Going from the root into A and then B with push set leaves the root and A in history; going
    // back to A with zero leaves the root. The target comes from the caller in both cases, and an
    // empty history is left alone because popping it would be undefined.
    if (push != 0)
        history.push_back(currentFolder);
    else if (!history.empty())
        history.pop_back();
    currentFolder = target;
    storeLog() << "Change folder to " << target << '\n';
}

void MenuStore::currentFolderEntry(RegistryEntry& entry) {
    catalogues().currentFolderEntry(currentFolder, entry);
}

void MenuStore::currentFolderName(std::string& name) {
    RegistryEntry entry;
    // Set beforehand because the lookup leaves the record untouched when it finds nothing.
    entry.type = 0;
    currentFolderEntry(entry);
    name = entry.name;
}
