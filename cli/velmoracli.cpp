#include "velmoracli.h"

#include "durable/safefile.h"
#include "format/treesections.h"
#include "menustore.h"
#include "namedecoding.h"

#include <istream>
#include <ostream>

VelmoraCli::VelmoraCli(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

VelmoraCli::~VelmoraCli() = default;

int VelmoraCli::run(const CliArguments& args) {
    const PhoneLayout phone = PhoneLayout::current();
    store_ = std::make_unique<MenuStore>(phone.menuTree.path, phone);
    raw_ = args.raw;
    // Whatever the command, an answer made without a catalogue is not the whole answer; --quiet
    // silences the log, not this.
    for (const CatalogueProblem& problem : store_->catalogueProblems())
        err_ << "velmora-cli: " << problem.warning() << '\n';
    using Command = CliArguments::Command;
    switch (args.command) {
    case Command::Folders:
        return folders(args);
    case Command::Ls:
        return items(args);
    case Command::Apps:
        return apps(args);
    case Command::Tree:
        return tree(args);
    case Command::Check:
        return check(args);
    case Command::History:
        return history(args);
    case Command::Add:
        return add(args);
    case Command::Rm:
        return remove(args);
    case Command::Mv:
        return move(args);
    case Command::Mkdir:
        return makeFolder(args);
    case Command::Repair:
        return repair(args);
    case Command::Undo:
        return undo(args);
    case Command::Backup:
        return backup(args);
    case Command::Restore:
        return restore(args);
    case Command::Paths:
        return paths(args);
    case Command::Export:
        return exportOutline(args);
    case Command::Import:
        return importOutline(args);
    case Command::Edit:
        return editOutline(args);
    }
    return 2;
}

std::string VelmoraCli::shown(std::string_view bytes) const {
    return raw_ ? std::string(bytes) : namedecoding::toUtf8(bytes);
}

std::function<std::string(std::string_view)> VelmoraCli::fieldText() const {
    return [this](std::string_view bytes) { return shown(bytes); };
}

int VelmoraCli::usage(const std::string& error) {
    err_ << "velmora-cli: " << error << '\n' << cliUsage();
    return 2;
}

int VelmoraCli::failed(const std::string& why) {
    err_ << "velmora-cli: " << why << '\n';
    return 1;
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
    return failed("cannot read the menu tree " + store_->menuTreePath + how);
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
    return ok ? 0 : failed(store_->lastError);
}

int VelmoraCli::notAFolder(const std::string& folder) {
    std::string why;
    return store_->isFolder(folder, why) ? 0 : failed(why);
}
