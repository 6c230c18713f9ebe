#include "durable/safefile.h"
#include "format/identifier.h"
#include "format/treesections.h"
#include "menustore.h"
#include "namedecoding.h"
#include "velmoracli.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace {

// What the records that bear a name and are no folder are, for the refusal that names them.
std::string noFolders(const std::vector<RegistryEntry>& others) {
    bool applications = std::all_of(others.begin(), others.end(), [](const RegistryEntry& entry) {
        return entry.type >= 2 && entry.type <= 9;
    });
    std::string ids;
    for (const RegistryEntry& entry : others)
        ids += (ids.empty() ? "" : ", ") + entry.uuid;
    std::string what =
        applications ? (others.size() == 1 ? "an application" : "applications")
                     : (others.size() == 1 ? "a record that is no folder" : "records that are no folder");
    return what + " (" + ids + ")";
}

} // namespace

int VelmoraCli::foldersResolved(CliArguments& args) {
    using Command = CliArguments::Command;
    switch (args.command) {
    case Command::Folders:
    case Command::Ls:
    case Command::Add:
    case Command::Rm:
    case Command::Mkdir:
        return folderResolved(args.folder);
    case Command::Mv:
        if (int status = folderResolved(args.folder))
            return status;
        return folderResolved(args.destination);
    case Command::Repair:
        return folderResolved(args.into);
    default:
        return 0;
    }
}

int VelmoraCli::folderResolved(std::string& folder) {
    if (folder == "root")
        folder = rootFolder;
    // What has the form of an identifier is one, even when a folder bears it as its name: a name can be
    // given another way (by the folder's uuid), an identifier cannot.
    if (isCanonicalUuid(folder))
        return 0;
    // A name is matched as ls prints it without --raw, whatever this command prints, or as its bytes.
    std::vector<RegistryEntry> folders, others;
    for (RegistryEntry& entry : store_->entriesNamed(folder, namedecoding::toUtf8))
        (entry.isFolder() ? folders : others).push_back(std::move(entry));
    if (folders.size() == 1) {
        folder = folders[0].uuid;
        return 0;
    }
    if (!folders.empty())
        return severalNamed(folder, folders);
    if (!others.empty())
        return failed("no folder is named '" + folder + "': it is the name of " + noFolders(others));
    return failed("no folder is named '" + folder + "' ('velmora-cli tree' shows the folders' names)");
}

int VelmoraCli::severalNamed(const std::string& name, const std::vector<RegistryEntry>& folders) {
    // Folders that share a name are told apart by where they stand, which is what a person knows of
    // them; a tree that cannot be read leaves only their uuids.
    std::vector<std::string> places(folders.size());
    const MenuCatalogues menu = store_->catalogues();
    safefile::readFile(store_->menuTreePath, [&](std::istream& in) {
        readTreeSections(in, [&](const TreeSectionView& section) {
            for (std::size_t k = 0; k < folders.size(); ++k) {
                if (std::find(section.items.begin(), section.items.end(), folders[k].uuid) ==
                    section.items.end())
                    continue;
                std::string folder(section.folder);
                std::string holder = menu.folderName(folder);
                places[k] += (places[k].empty() ? "in " : ", ") + (holder.empty() ? folder : shown(holder));
            }
        });
    });
    err_ << "velmora-cli: " << folders.size() << " folders are named '" << name
         << "'; give the uuid of the one you mean:\n";
    for (std::size_t k = 0; k < folders.size(); ++k)
        err_ << "velmora-cli:   " << folders[k].uuid << "  "
             << (places[k].empty() ? "in no folder" : places[k]) << '\n';
    return 1;
}
