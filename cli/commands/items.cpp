#include "clicontext.h"
#include "commandunits.h"
#include "itemcounts.h"
#include "menustore.h"

#include <ostream>

namespace {

// What each position of rm and mv must hold: --expect's identifiers, or any item ("").
std::vector<std::string> expectedAt(const CliArguments& args) {
    // Without --expect any item will do, but there must be one: the store checks each position under the
    // writers' lock, against the folder as it is then, not as the check before the lock saw it.
    if (args.expected.empty())
        return std::vector<std::string>(args.positions.size());
    return args.expected;
}

// 2 with a usage message when mv's --at is no place of DEST once the items left SOURCE, else 0.
int placeMissing(const CliContext& context, std::size_t destinationCount) {
    const CliArguments& args = context.args;
    // The place is counted once the items left SOURCE, which may be DEST itself.
    std::size_t after = 0;
    if (placeAfterMove(destinationCount, args.folder, args.positions, args.destination, args.position, after))
        return 0;
    return context.usage("no position " + std::to_string(args.position) + " of " + args.destination +
                         " to move to (it will hold " + std::to_string(after) + ")");
}

// The checks before rm and mv, from one read of the tree: the tree readable, and without --expect
// every position an item of SOURCE and mv's --at a place of DEST once they left it.
int positionsChecked(const CliContext& context) {
    const CliArguments& args = context.args;
    // With --expect the store checks every position against what the caller saw, under the writers'
    // lock; a position gone since then is a change of the folder, not a usage error. Without it, a
    // position past the folder's end is a usage error here already (and the store checks again).
    if (!args.expected.empty())
        return context.treeUnopened();
    const bool move = args.command == CliArguments::Command::Mv;
    ItemCounts counts;
    std::string why;
    if (!countItems(*context.store, args.folder, move ? args.destination : args.folder, counts, why))
        return context.failed(why);
    for (int position : args.positions) {
        if (static_cast<std::size_t>(position) >= counts.source)
            return context.usage("no item at position " + std::to_string(position) + " of " + args.folder +
                                 " (it has " + std::to_string(counts.source) + ")");
    }
    return move && args.position >= 0 ? placeMissing(context, counts.destination) : 0;
}

} // namespace

namespace command {

int add(CliContext& context) {
    const CliArguments& args = context.args;
    MenuStore& store = *context.store;
    StoreResult added = store.addItems(
        args.folder, args.ids, args.force ? MenuStore::Identifiers::Any : MenuStore::Identifiers::Known);
    if (added)
        return context.changed(added);
    context.written(added);
    if (added.refusal == StoreRefusal::Unknown)
        context.say("add --force adds an identifier no catalogue knows");
    return 1;
}

int rm(CliContext& context) {
    if (int status = positionsChecked(context))
        return status;
    const CliArguments& args = context.args;
    return context.changed(context.store->removeItems(args.folder, args.positions, expectedAt(args)));
}

int mv(CliContext& context) {
    if (int status = positionsChecked(context))
        return status;
    const CliArguments& args = context.args;
    return context.changed(context.store->moveItems(args.folder, args.positions, args.destination,
                                                    expectedAt(args), args.position));
}

} // namespace command
