/*
 * Brings back the version given, or undoes when none is.
 */
#include "clicontext.h"
#include "commandunits.h"
#include "menustore.h"

#include <ostream>

int command::undo(CliContext& context) {
    MenuStore& store = *context.store;
    long number = context.args.version;
    bool force = context.args.force;
    // undo gets the address of number so that the message below can name the version it brought
    // back.
    StoreResult done = number > 0 ? store.bringBack(number, force) : store.undo(&number, force);
    if (!done)
        return context.written(done);
    context.out << "brought back version " << number << '\n';
    return 0;
}
