#include "check/menurepair.h"
#include "clijson.h"
#include "menustore.h"
#include "velmoracli.h"

#include <ostream>

int VelmoraCli::add(const CliArguments& args) {
    if (store_->addItems(args.folder, args.ids,
                         args.force ? MenuStore::Identifiers::Any : MenuStore::Identifiers::Known))
        return changed(true);
    written(false);
    if (store_->lastRefusal == MenuStore::Refusal::Unknown)
        err_ << "velmora-cli: add --force adds an identifier no catalogue knows\n";
    return 1;
}

int VelmoraCli::remove(const CliArguments& args) {
    if (int status = positionsChecked(args))
        return status;
    return changed(store_->removeItems(args.folder, args.positions, expectedAt(args)).done);
}

int VelmoraCli::move(const CliArguments& args) {
    if (int status = positionsChecked(args))
        return status;
    if (args.expected.empty() && args.position >= 0) {
        if (int status = placeMissing(args))
            return status;
    }
    return changed(
        store_->moveItems(args.folder, args.positions, args.destination, expectedAt(args), args.position)
            .done);
}

std::vector<std::string> VelmoraCli::expectedAt(const CliArguments& args) {
    // Without --expect any item will do, but there must be one: the store checks each position under the
    // writers' lock, against the folder as it is then, not as the check before the lock saw it.
    if (args.expected.empty())
        return std::vector<std::string>(args.positions.size());
    return args.expected;
}

int VelmoraCli::placeMissing(const CliArguments& args) {
    // The place is counted once the items left SOURCE, which may be DEST itself.
    std::size_t after = 0;
    if (store_->hasPlaceAfterMove(args.folder, args.positions, args.destination, args.position, after))
        return 0;
    return usage("no position " + std::to_string(args.position) + " of " + args.destination +
                 " to move to (it will hold " + std::to_string(after) + ")");
}

int VelmoraCli::positionsChecked(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    // With --expect the store checks every position against what the caller saw, under the writers'
    // lock; a position gone since then is a change of the folder, not a usage error. Without it, a
    // position past the folder's end is a usage error here already (and the store checks again).
    if (!args.expected.empty())
        return 0;
    return positionsMissing(args.folder, args.positions);
}

int VelmoraCli::makeFolder(const CliArguments& args) {
    std::string id;
    bool made = store_->newFolder(args.folder, args.name, &id).done;
    if (!made || store_->dryRun)
        return changed(made);
    out_ << id << '\n';
    return 0;
}

int VelmoraCli::repair(const CliArguments& args) {
    std::unique_ptr<MenuRepair> planned;
    std::vector<RepairMend> mends;
    if (!store_->repair(args.into, args.dryRun, mends, &planned, args.force)) {
        written(false);
        if (store_->lastRefusal == MenuStore::Refusal::Unreadable)
            err_ << "velmora-cli: 'velmora-cli paths' shows where each file goes; repair --force mends "
                    "without it\n";
        return 1;
    }
    const MenuRepair& repair = *planned;
    nlohmann::json list = nlohmann::json::array();
    for (const RepairMend& mend : mends) {
        if (args.json) {
            nlohmann::json line = clijson::finding(repair.graph(), mend);
            line["action"] = mend.action;
            if (mend.becomes != MenuGraph::npos)
                line["becomes"] = clijson::node(repair.graph(), mend.becomes);
            if (!mend.reason.empty())
                line["reason"] = mend.reason;
            list.push_back(line);
        } else {
            out_ << mend.action << '\t' << mend.kind << '\t' << mendDetails(repair.graph(), mend, fieldText())
                 << '\n';
        }
    }
    if (args.json)
        clijson::print(out_, list);
    return 0;
}

int VelmoraCli::undo(const CliArguments& args) {
    long number = args.version;
    bool done = (number > 0 ? store_->bringBack(number, args.force) : store_->undo(&number, args.force)).done;
    if (!done)
        return written(false);
    out_ << "brought back version " << number << '\n';
    return 0;
}

int VelmoraCli::backup(const CliArguments& args) {
    std::vector<std::string> missing;
    if (!store_->backup(args.file, missing))
        return written(false);
    for (const std::string& path : missing)
        err_ << "velmora-cli: " << path << " is not there, left out of the backup\n";
    return 0;
}

int VelmoraCli::restore(const CliArguments& args) {
    bool registryKept = false;
    if (!store_->restore(args.file, &registryKept))
        return written(false);
    if (registryKept)
        err_ << "velmora-cli: " << args.file << " has no UserRegistry; the phone's own is kept\n";
    return 0;
}
