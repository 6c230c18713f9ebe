#include "velmoracli.h"

#include "clicommands.h"
#include "clicontext.h"
#include "clifoldernames.h"
#include "menustore.h"

#include <ostream>

VelmoraCli::VelmoraCli(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

int VelmoraCli::run(const CliArguments& args) {
    CliContext context(out_, err_, args);
    MenuStore& store = *context.store;
    // Whatever the command, an answer made without a catalogue is not the whole answer; --quiet
    // silences the log, not this. With no menu tree either there is no phone here at all, which the
    // command's failure says once instead of a line for every file.
    if (PhoneLayout::fileIsThere(store.layout.menuTree.path)) {
        for (const CatalogueProblem& problem : store.catalogueProblems())
            context.say(problem.warning());
    }
    // A folder given by name is found after the warnings: a catalogue not read may be why none is.
    if (int status = clifoldernames::resolve(context))
        return status;
    context.logShown = args.verbose;
    store.onLockWait = [&context](const std::string& folder) {
        context.say("waiting for another program changing the menu (" + folder + " is locked)");
    };
    store.dryRun = args.dryRun;
    const CliCommand& command = cliCommandOf(args.command);
    // A change's recovery logs each record it leaves alone; with the log shown that line says it already.
    if (command.writes && !context.logShown)
        context.sayDistrustedChanges();
    return command.run(context);
}
