#include "velmoracli.h"

#include "menucheck.h"
#include "menustore.h"
#include "phonepaths.h"
#include "safefile.h"
#include "treesections.h"

#include <functional>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

VelmoraCli::VelmoraCli(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

VelmoraCli::~VelmoraCli() = default;

int VelmoraCli::run(const CliArguments& args) {
    store_ = std::make_unique<MenuStore>(phonePath(kMenuTreePath));
    using Command = CliArguments::Command;
    switch (args.command) {
    case Command::Folders:
        return folders(args);
    case Command::Ls:
        return items(args);
    case Command::Apps:
        return apps(args);
    case Command::Tree:
        return tree();
    case Command::Add:
        return add(args);
    case Command::Rm:
        return remove(args);
    case Command::Mv:
        return move(args);
    case Command::Mkdir:
        return makeFolder(args);
    case Command::Check:
        return check();
    }
    return 2;
}

int VelmoraCli::usage(const std::string& error) {
    err_ << "velmora-cli: " << error << '\n' << cliUsage();
    return 2;
}

int VelmoraCli::readSections(const std::function<void(const TreeSection&)>& each) {
    safefile::ReadResult read =
        safefile::readFile(store_->menuTreePath, [&each](std::istream& in) { readTreeSections(in, each); });
    if (read == safefile::ReadResult::Read)
        return 0;
    return cannotReadTree(read == safefile::ReadResult::Failed ? " to its end" : "");
}

int VelmoraCli::treeUnreadable() {
    return safefile::openForReading(store_->menuTreePath).valid() ? 0 : cannotReadTree("");
}

int VelmoraCli::cannotReadTree(const char* how) {
    err_ << "velmora-cli: cannot read the menu tree " << store_->menuTreePath << how << '\n';
    return 1;
}

int VelmoraCli::positionsMissing(const std::string& folder, const std::vector<int>& positions) {
    store_->currentFolder = folder;
    std::vector<std::string> ids;
    int count = 0;
    store_->readFolderItems(ids, count);
    for (int position : positions) {
        if (position >= count)
            return usage("no item at position " + std::to_string(position) + " of " + folder + " (it has " +
                         std::to_string(count) + ")");
    }
    return 0;
}

int VelmoraCli::written(bool ok) {
    if (ok)
        return 0;
    err_ << "velmora-cli: " << store_->lastError << '\n';
    return 1;
}

int VelmoraCli::folders(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    store_->currentFolder = args.folder;
    std::vector<RegistryEntry> found;
    int count = 0;
    store_->listFolders(found, count);
    for (const RegistryEntry& entry : found)
        out_ << entry.uuid << '\t' << entry.name << '\n';
    return 0;
}

int VelmoraCli::items(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    store_->currentFolder = args.folder;
    std::vector<RegistryEntry> entries;
    int count = 0;
    store_->listItems(entries, count);
    for (std::size_t i = 0; i < entries.size(); ++i)
        out_ << i << '\t' << entries[i].uuid << '\t' << entries[i].type << '\t' << entries[i].name << '\n';
    return 0;
}

int VelmoraCli::apps(const CliArguments& args) {
    const AppRegistry& registry = args.catalogue == "sys"     ? *store_->sysRegistry
                                  : args.catalogue == "phone" ? *store_->installedDB
                                  : args.catalogue == "card"  ? *store_->cardRegistry
                                                              : *store_->userRegistry;
    for (const RegistryEntry& entry : registry.entries)
        out_ << entry.uuid << '\t' << entry.type << '\t' << entry.name << '\n';
    return 0;
}

int VelmoraCli::tree() {
    // One read of the file for the whole tree: asking the store folder by folder would read it again
    // for every folder, which on a large tree costs far more than the printing.
    std::unordered_map<std::string, std::vector<std::string>> itemsOf;
    if (int status =
            readSections([&itemsOf](const TreeSection& section) { itemsOf[section.folder] = section.items; }))
        return status;
    printTree(itemsOf);
    return 0;
}

void VelmoraCli::printTree(const std::unordered_map<std::string, std::vector<std::string>>& itemsOf) {
    // Depth first with a stack of its own, so a deep tree cannot exhaust the call stack; a folder is
    // followed the first time it is met only, so a loop in the file ends.
    static const std::vector<std::string> none;
    auto items = [&itemsOf](const std::string& folder) -> const std::vector<std::string>& {
        auto found = itemsOf.find(folder);
        return found == itemsOf.end() ? none : found->second;
    };
    struct Level {
        const std::vector<std::string>* ids;
        std::size_t next = 0;
    };
    std::unordered_set<std::string> shown{rootFolder};
    std::vector<Level> stack{{&items(rootFolder), 0}};
    out_ << rootFolderName << "/\n";
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.ids->size()) {
            stack.pop_back();
            continue;
        }
        const std::string& id = (*level.ids)[level.next++];
        RegistryEntry entry{id, noDataName, 0};
        store_->resolveListing(id, entry);
        out_ << std::string(2 * stack.size(), ' ') << entry.name;
        if (entry.type != 1) {
            out_ << '\n';
        } else if (!shown.insert(entry.uuid).second) {
            out_ << "/ (shown above)\n";
        } else {
            out_ << "/\n";
            stack.push_back({&items(entry.uuid), 0});
        }
    }
}

int VelmoraCli::add(const CliArguments& args) {
    store_->currentFolder = args.folder;
    return written(store_->addItems(args.ids));
}

int VelmoraCli::remove(const CliArguments& args) {
    if (int status = positionsChecked(args))
        return status;
    store_->currentFolder = args.folder;
    return written(store_->removeItems(args.positions, args.expected));
}

int VelmoraCli::move(const CliArguments& args) {
    if (int status = positionsChecked(args))
        return status;
    store_->currentFolder = args.destination;
    return written(store_->moveItems(args.positions, args.folder, args.expected));
}

int VelmoraCli::positionsChecked(const CliArguments& args) {
    if (int status = treeUnreadable())
        return status;
    // With --expect the store checks every position against what the caller saw, under the writers'
    // lock; a position gone since then is a change of the folder, not a usage error.
    if (!args.expected.empty())
        return 0;
    return positionsMissing(args.folder, args.positions);
}

int VelmoraCli::makeFolder(const CliArguments& args) {
    store_->currentFolder = args.folder;
    std::string id;
    if (!store_->newFolder(args.name, &id))
        return written(false);
    out_ << id << '\n';
    return 0;
}

int VelmoraCli::check() {
    // The tree goes into the check folder by folder, so only the identifiers are kept, once each.
    MenuCheck check(*store_);
    if (int status = readSections([&check](const TreeSection& section) { check.addSection(section); }))
        return status;
    std::vector<CheckFinding> found = check.findings();
    for (const CheckFinding& finding : found)
        out_ << finding.kind << '\t' << finding.details << '\n';
    return found.empty() ? 0 : 1;
}
