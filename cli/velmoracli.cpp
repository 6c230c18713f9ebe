#include "velmoracli.h"

#include "clicommands.h"
#include "durable/safefile.h"
#include "format/treesections.h"
#include "menustore.h"
#include "namedecoding.h"

#include <istream>
#include <ostream>

VelmoraCli::VelmoraCli(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

VelmoraCli::~VelmoraCli() = default;

int VelmoraCli::run(const CliArguments& given) {
    CliArguments args = given;
    const PhoneLayout phone = PhoneLayout::current();
    store_ = std::make_unique<MenuStore>(phone.menuTree.path, phone);
    raw_ = args.raw;
    // Whatever the command, an answer made without a catalogue is not the whole answer; --quiet
    // silences the log, not this. With no menu tree either there is no phone here at all, which the
    // command's failure says once instead of a line for every file.
    if (PhoneLayout::fileIsThere(store_->layout.menuTree.path)) {
        for (const CatalogueProblem& problem : store_->catalogueProblems())
            err_ << "velmora-cli: " << problem.warning() << '\n';
    }
    // A folder given by name is found after the warnings: a catalogue not read may be why none is.
    if (int status = foldersResolved(args))
        return status;
    logShown_ = args.verbose;
    store_->onLockWait = [this](const std::string& folder) {
        err_ << "velmora-cli: waiting for another program changing the menu (" << folder << " is locked)\n";
    };
    store_->dryRun = args.dryRun;
    if (changesTheMenu(args.command))
        warnOfDistrustedChanges();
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
    case Command::Show:
        return show(args);
    }
    return 2;
}

std::string VelmoraCli::shown(std::string_view bytes) const {
    return raw_ ? std::string(bytes) : namedecoding::toUtf8(bytes);
}

std::function<std::string(std::string_view)> VelmoraCli::fieldText() const {
    return [this](std::string_view bytes) { return shown(bytes); };
}

bool VelmoraCli::changesTheMenu(CliArguments::Command command) {
    using Command = CliArguments::Command;
    switch (command) {
    case Command::Add:
    case Command::Rm:
    case Command::Mv:
    case Command::Mkdir:
    case Command::Repair:
    case Command::Undo:
    case Command::Restore:
    case Command::Import:
    case Command::Edit:
        return true;
    default:
        return false;
    }
}

void VelmoraCli::warnOfDistrustedChanges() {
    // A change's recovery logs each record it leaves alone; with the log shown that line says it already.
    if (logShown_)
        return;
    for (const std::string& line : store_->distrustedChanges())
        err_ << "velmora-cli: " << line << '\n';
}

int VelmoraCli::usage(const std::string& error) {
    err_ << cliUsageError(error);
    return 2;
}

int VelmoraCli::failed(const std::string& why) {
    err_ << "velmora-cli: " << why << '\n';
    return hinted();
}

int VelmoraCli::hinted() {
    // The layout takes a tree from any place it looks, so none at its own means none anywhere: most
    // likely no phone's files at all, and then the one thing to do is to point at a copy of them.
    if (!PhoneLayout::fileIsThere(store_->layout.menuTree.path))
        err_ << noPhoneFiles(store_->layout);
    return 1;
}

std::string VelmoraCli::noPhoneFiles(const PhoneLayout& phone) {
    std::string looked, examples;
    for (const PhoneLayout::Place& place : phone.menuTreePlaces) {
        looked += (looked.empty() ? "" : " or at ") + place.path;
        examples += (examples.empty() ? "" : " or ") + ("DIR" + place.onPhone);
    }
    return "velmora-cli: no phone's files found: there is no menu tree at " + looked +
           "\nvelmora-cli: to work on a copy of a phone's files, give --root DIR (or set VELMORA_ROOT=DIR), "
           "where DIR holds the phone's folders with their paths kept, such as " +
           examples + "\n";
}

int VelmoraCli::readSections(const std::function<void(const TreeSectionView&)>& each) {
    safefile::ReadResult read =
        safefile::readFile(store_->menuTreePath, [&each](std::istream& in) { readTreeSections(in, each); });
    if (read == safefile::ReadResult::Read)
        return 0;
    return cannotReadTree(read);
}

int VelmoraCli::treeUnreadable() {
    int error = 0;
    if (safefile::openForReading(store_->menuTreePath, error).valid())
        return 0;
    return cannotReadTree({safefile::ReadResult::Missing, error});
}

int VelmoraCli::cannotReadTree(const safefile::ReadResult& read) {
    return failed("cannot read the menu tree " + store_->menuTreePath + safefile::unreadReason(read));
}

int VelmoraCli::positionsMissing(const std::string& folder, const std::vector<int>& positions) {
    std::vector<std::string> ids;
    int count = 0;
    store_->readFolderItems(folder, ids, count);
    for (int position : positions) {
        if (position >= count)
            return usage("no item at position " + std::to_string(position) + " of " + folder + " (it has " +
                         std::to_string(count) + ")");
    }
    return 0;
}

int VelmoraCli::written(bool ok) {
    return ok ? 0 : refused();
}

int VelmoraCli::changed(bool ok) {
    if (!ok)
        return refused();
    // A dry run's answer is the change it would make; a change itself is silent.
    if (store_->dryRun && !store_->lastChange.empty())
        out_ << shown(store_->lastChange) << '\n';
    return 0;
}

int VelmoraCli::refused() {
    // The store logs every refusal: with its log shown, the line is on standard error already.
    if (!logShown_)
        err_ << "velmora-cli: " << store_->lastError << '\n';
    return hinted();
}

int VelmoraCli::notAFolder(const std::string& folder) {
    std::string why;
    return store_->isFolder(folder, why) ? 0 : failed(why);
}
