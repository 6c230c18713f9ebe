#include "menustore.h"

#include "durable/filestate.h"
#include "durable/readfile.h"
#include "format/treereader.h"

#include <algorithm>
#include <istream>
#include <unordered_set>

std::vector<CatalogueProblem> MenuStore::catalogueProblems() const {
    const std::vector<PhoneFile> files = phoneFiles();
    std::vector<CatalogueProblem> problems;
    // In listing order, which is not the table's.
    for (const AppRegistry* registry :
         {installedDB.get(), cardRegistry.get(), sysRegistry.get(), userRegistry.get()}) {
        if (registry->readable)
            continue;
        const PhoneFile& file = *std::find_if(
            files.begin(), files.end(), [registry](const PhoneFile& f) { return f.catalogue == registry; });
        bool noCard = registry == cardRegistry.get() && !safefile::stateOf(registry->path).exists &&
                      !PhoneLayout::folderExists(layout.cardFolder.path);
        if (!noCard)
            problems.push_back({file.name, registry->path, file.place->onPhone, registry->problem});
    }
    return problems;
}

bool MenuStore::isFolder(const std::string& id, std::string& why) const {
    if (id == rootFolder)
        return true;
    RegistryEntry entry;
    if (resolveListing(id, entry)) {
        if (entry.isFolder())
            return true;
        why = "'" + entry.name + "' (" + id + ") is " +
              (entry.type == 2 ? "an application, not a folder"
                               : "no folder (its record's type is " + std::to_string(entry.type) + ")");
        return false;
    }
    // A folder the catalogues do not know may still stand in the tree, as the system's folders do on a
    // copy that lacks SysRegistry.
    // A tree that cannot be read says nothing either way; the change that needs it says why it failed.
    bool inTree = false;
    safefile::ReadResult read =
        safefile::readFile(menuTreePath, [&](std::istream& in) { inTree = hasSection(in, id); });
    if (inTree || read == safefile::ReadResult::Missing)
        return true;
    why = "No folder " + id + ": no catalogue knows it and the menu tree has no section for it";
    return false;
}

std::vector<RegistryEntry>
MenuStore::entriesNamed(const std::string& name,
                        const std::function<std::string(std::string_view)>& shownAs) const {
    auto bears = [&](std::string_view bytes) { return bytes == name || shownAs(bytes) == name; };
    std::vector<RegistryEntry> named;
    if (bears(rootFolderName))
        named.push_back(MenuCatalogues::rootEntry());
    // A record a catalogue earlier in listing order shadows is not what the menu shows, so each
    // identifier is taken as the listings resolve it, and only once.
    const MenuCatalogues menu = catalogues();
    std::unordered_set<std::string_view> seen{rootFolder};
    for (const AppRegistry* registry : menu.inListingOrder()) {
        for (RegistryRecordView record : registry->entries) {
            if (!seen.insert(record.uuid).second)
                continue;
            std::optional<RegistryView> shown = menu.listingView(record.uuid);
            if (shown && bears(shown->name))
                named.push_back({std::string(record.uuid), std::string(shown->name), shown->type});
        }
    }
    return named;
}

bool MenuStore::cataloguesRead(const std::string& what) {
    std::vector<CatalogueProblem> problems = catalogueProblems();
    if (problems.empty())
        return true;
    const CatalogueProblem& first = problems.front();
    return refuse("Cannot read " + first.file + " at " + first.path + " (" + first.reason + "), " + what +
                      ": copy it from the phone's " + first.onPhone + ".",
                  Refusal::Unreadable);
}

bool MenuStore::targetTakesItems(const std::string& folder) {
    std::string why;
    return isFolder(folder, why) || refuse(why + ", nothing changed.");
}
