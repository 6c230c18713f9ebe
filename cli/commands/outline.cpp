#include "clicontext.h"
#include "commandunits.h"
#include "menustore.h"
#include "outlineimporting.h"
#include "plainfiles.h"
#include "scratchfile.h"
#include "terminalquestion.h"
#include "texteditor.h"

#include <functional>
#include <iostream>
#include <sstream>

namespace {

const char* const kEditAgain = "e";
const char* const kLeave = "x";
const char* const kForce = "f";

// Says what an import did, or why it was refused.
StoreResult reported(const CliContext& context, const StoreResult& result, const OutlineImport& import) {
    if (!result) {
        for (const std::string& problem : import.problems)
            context.say(problem);
        context.refused(result.message);
        if (result.refusal == StoreRefusal::Stale)
            context.say(
                "export the menu again, or import the outline with --force to apply it over that change");
        return result;
    }
    if (import.force && !import.changedSince.empty()) {
        std::string folders;
        for (const std::string& folder : import.changedSince)
            folders += (folders.empty() ? "" : ", ") + folder;
        context.say("the menu changed since the outline was made, in " + folders +
                    "; the outline goes over that change");
    }
    for (const std::string& change : import.changes)
        context.out << change << '\n';
    if (import.changes.empty())
        context.say("the outline changes nothing; the menu is as it was");
    return result;
}

// Imports outline and says what it did, or why it refused.
StoreResult imported(const CliContext& context, const std::string& outline, OutlineImport& import) {
    OutlineText text = [&outline](const std::function<void(std::istream&)>& read) {
        readStringStream(outline, read);
        return true;
    };
    return reported(context, context.store->importOutline(text, import), import);
}

// Asks on the terminal what to do with a refused outline: edit it again, leave the menu (also when
// there is no terminal to ask), or with offerForce apply it over another program's change.
std::string whatNow(const CliContext& context, bool offerForce) {
    std::string question = "What now? (e)dit the outline again, e(x)it and leave the menu as it was";
    if (offerForce)
        question += ", (f)orce it over the other change";
    question += ": ";
    context.out.flush();
    context.err.flush();
    for (;;) {
        std::string answer;
        if (!terminalquestion::ask(question, answer)) {
            context.say("no terminal to ask what now; the menu is as it was");
            return kLeave;
        }
        answer.erase(0, answer.find_first_not_of(" \t"));
        answer.erase(answer.find_last_not_of(" \t\r") + 1);
        if (answer == kEditAgain || answer == kLeave || (offerForce && answer == kForce))
            return answer;
    }
}

// What a run of the editor that did not end well came to (status: as texteditor::run gives it).
std::string editorFailure(const std::string& editor, int status) {
    return "the editor (" + editor + ") " +
           (status < 0 ? std::string("could not be started")
                       : "ended with status " + std::to_string(status)) +
           "; the menu is as it was";
}

} // namespace

namespace command {

int exportOutline(CliContext& context) {
    MenuStore& store = *context.store;
    const std::string& file = context.args.file;
    if (file.empty())
        return store.writeOutline(context.out) ? 0 : context.refused(store.lastError);
    std::string why;
    if (store.ownsPath(file, why))
        return context.failed("cannot write the outline to " + file + ": " + why + ", no outline written");
    FileReplaced replaced = replaceWholeFile(
        file, [&store](std::ostream& out) { return store.writeOutline(out); }, why);
    if (replaced == FileReplaced::NotWritten && !store.lastError.empty())
        return context.refused(store.lastError);
    if (replaced != FileReplaced::Replaced)
        return context.failed(why);
    return 0;
}

int importOutline(CliContext& context) {
    const CliArguments& args = context.args;
    OutlineImport import;
    import.dryRun = args.dryRun;
    import.force = args.force;
    if (args.file == "-")
        return imported(context, readAll(std::cin), import) ? 0 : 1;
    // The file is imported as it is read, never held whole: a million-line outline is a hundred
    // megabytes. A read that fails on the way leaves the stream bad, and the store then changes nothing.
    // The store reads it again when it plans again.
    FileUnread unread;
    bool unreadable = false;
    OutlineText text = [&](const std::function<void(std::istream&)>& read) {
        unreadable = !readFileStream(args.file, read, unread);
        return !unreadable;
    };
    StoreResult result = context.store->importOutline(text, import);
    if (unreadable)
        return context.failed("cannot read the outline " + args.file + unread.reason + ", nothing changed");
    return reported(context, result, import) ? 0 : 1;
}

int edit(CliContext& context) {
    std::ostringstream made;
    if (!context.store->writeOutline(made))
        return context.refused(context.store->lastError);
    ScratchFile file;
    std::string why;
    if (!file.create(".txt", made.str(), why))
        return context.failed(why + ", nothing changed");
    const std::string editor = texteditor::chosen();
    bool force = context.args.force;
    bool again = true;
    for (;;) {
        if (int status = again ? texteditor::run(editor, file.path()) : 0)
            return context.failed(editorFailure(editor, status));
        std::string text;
        if (!file.read(text, why))
            return context.failed("cannot read the outline back: " + why + "; the menu is as it was");
        if (text == made.str()) {
            context.say("the outline was saved unchanged; the menu is as it was");
            return 0;
        }
        OutlineImport import;
        import.force = force;
        StoreResult result = imported(context, text, import);
        if (result)
            return 0;
        bool stale = result.refusal == StoreRefusal::Stale;
        std::string answer = whatNow(context, stale);
        if (answer == kLeave)
            return 1;
        // Forced, the same outline goes in again; it was not edited meanwhile.
        again = answer != kForce;
        force = force || answer == kForce;
    }
}

} // namespace command
