/*
 * Hands the file argument to the store's backup or restore and turns the result into messages and
 * an exit status.
 */
#include "clicontext.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

namespace command {

int backup(CliContext& context) {
    std::vector<std::string> missing;
    StoreResult made = context.store->backup(context.args.file, missing);
    if (!made)
        return context.written(made);
    // A path left out does not fail the backup: it is named, and the status stays 0.
    for (const std::string& path : missing)
        context.say(path + " is not there, left out of the backup");
    return 0;
}

int restore(CliContext& context) {
    bool registryKept = false;
    StoreResult restored = context.store->restore(context.args.file, &registryKept);
    if (!restored)
        return context.written(restored);
    if (registryKept)
        context.say(context.args.file + " has no UserRegistry; the phone's own is kept");
    return 0;
}

} // namespace command
