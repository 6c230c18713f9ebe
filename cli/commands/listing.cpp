/*
 * Lists what a folder holds: folders gives the folders the store finds for it, ls its items with
 * their positions. Both commands pass the same checks first, then have the store fill a vector,
 * which they print as tab-separated lines or as one JSON array.
 */
#include "clicontext.h"
#include "clijson.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

namespace {

// The checks before a listing: the tree there to read, and the folder one to list.
int unlistable(const CliContext& context) {
    // The order matters: the folder is looked up only once the tree is known to open. A status
    // other than 0 ends the calling command.
    if (int status = context.treeUnopened())
        return status;
    return context.notAFolder(context.args.folder);
}

} // namespace

namespace command {

int folders(CliContext& context) {
    if (int status = unlistable(context))
        return status;
    const CliArguments& args = context.args;
    std::vector<RegistryEntry> found;
    int count = 0;
    context.store->listFolders(args.folder, found, count);
    nlohmann::json list = nlohmann::json::array();
    for (const RegistryEntry& entry : found) {
        if (args.json)
            list.push_back({{"id", clijson::text(entry.uuid)}, {"name", clijson::text(entry.name)}});
        else
            context.out << context.shown(entry.uuid) << '\t' << context.shown(entry.name) << '\n';
    }
    if (args.json)
        clijson::print(context.out, list);
    return 0;
}

int ls(CliContext& context) {
    if (int status = unlistable(context))
        return status;
    const CliArguments& args = context.args;
    std::vector<RegistryEntry> entries;
    int count = 0;
    context.store->listItems(args.folder, entries, count);
    nlohmann::json list = nlohmann::json::array();
    // Positions count from 0, as rm and mv take them: in a folder of three items the last is 2.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (args.json) {
            nlohmann::json item = clijson::entry(entries[i]);
            // The position belongs to the place in the folder, not to the registry entry, so it is
            // added to the entry's object here.
            item["position"] = i;
            list.push_back(item);
        } else {
            context.out << i << '\t' << context.shown(entries[i].uuid) << '\t' << entries[i].type << '\t'
                        << context.shown(entries[i].name) << '\n';
        }
    }
    if (args.json)
        clijson::print(context.out, list);
    return 0;
}

} // namespace command
