/*
 * Makes a folder inside another and prints the new identifier.
 */
#include "clicontext.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

int command::mkdir(CliContext& context) {
    MenuStore& store = *context.store;
    std::string id;
    StoreResult made = store.newFolder(context.args.folder, context.args.name, &id);
    // The identifier is printed only for a folder really made; a refusal or a dry run ends here.
    if (!made || store.dryRun)
        return context.changed(made);
    context.out << id << '\n';
    return 0;
}
