#include "clifoldernames.h"

#include "clicontext.h"
#include "foldernaming.h"
#include "menustore.h"
#include "menuwords.h"
#include "namedecoding.h"

#include <algorithm>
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

// Says that folders all bear name, with each one's uuid and the folders it stands in; 1.
int severalNamed(const CliContext& context, const std::string& name,
                 const std::vector<RegistryEntry>& folders) {
    // Folders that share a name are told apart by where they stand, which is what a person knows of
    // them; a tree that cannot be read leaves only their uuids.
    std::vector<std::string> ids;
    for (const RegistryEntry& folder : folders)
        ids.push_back(folder.uuid);
    const std::vector<std::vector<Holder>> holders = holdersOf(*context.store, ids);
    context.err << "velmora-cli: " << folders.size() << " folders are named '" << name
                << "'; give the uuid of the one you mean:\n";
    for (std::size_t k = 0; k < folders.size(); ++k) {
        std::string places;
        for (const Holder& holder : holders[k])
            places += (places.empty() ? "in " : ", ") +
                      (holder.name.empty() ? holder.id : context.shown(holder.name));
        context.err << "velmora-cli:   " << folders[k].uuid << "  "
                    << (places.empty() ? "in no folder" : places) << '\n';
    }
    return 1;
}

// folder, as given, made a uuid; 1 with a message when no folder or several bear the name, else 0.
int resolved(const CliContext& context, std::string& folder) {
    if (folder == "root")
        folder = rootFolder;
    // What has the form of an identifier is one, even when a folder bears it as its name: a name can be
    // given another way (by the folder's uuid), an identifier cannot.
    if (isCanonicalUuid(folder))
        return 0;
    // A name is matched as ls prints it without --raw, whatever this command prints, or as its bytes.
    NamedEntries named = entriesNamed(*context.store, folder, namedecoding::toUtf8);
    if (named.folders.size() == 1) {
        folder = named.folders[0].uuid;
        return 0;
    }
    if (!named.folders.empty())
        return severalNamed(context, folder, named.folders);
    if (!named.others.empty())
        return context.failed("no folder is named '" + folder + "': it is the name of " +
                              noFolders(named.others));
    return context.failed("no folder is named '" + folder +
                          "' ('velmora-cli tree' shows the folders' names)");
}

} // namespace

namespace clifoldernames {

int resolve(CliContext& context) {
    using Command = CliArguments::Command;
    CliArguments& args = context.args;
    switch (args.command) {
    case Command::Folders:
    case Command::Ls:
    case Command::Add:
    case Command::Rm:
    case Command::Mkdir:
        return resolved(context, args.folder);
    case Command::Mv:
        if (int status = resolved(context, args.folder))
            return status;
        return resolved(context, args.destination);
    case Command::Repair:
        return resolved(context, args.into);
    default:
        return 0;
    }
}

} // namespace clifoldernames
