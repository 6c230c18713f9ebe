#pragma once

#include "cliarguments.h"

#include "storeresult.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class MenuStore;

// What every command of velmora-cli works with: its parsed command line, the store, where answers and
// messages go, and the ways it says what went wrong. Commands stand above it; it calls none of them.
struct CliContext {
    // A store on the phone's files where the layout finds them, for the command line given; answers
    // go to out (answers), the store's log and the program's own messages to err (messages).
    CliContext(std::ostream& answers, std::ostream& messages, CliArguments given);
    ~CliContext();

    std::ostream& out;
    std::ostream& err;
    CliArguments args;
    std::unique_ptr<MenuStore> store;
    bool logShown = false; // the store's log goes to err

    // Bytes of a name or identifier from the phone's files as plain output prints them: as text, the
    // way the window shows them, or with --raw as they are.
    std::string shown(std::string_view bytes) const;
    // True when shown(bytes) is bytes as they stand: with --raw, or for ASCII, as nearly all are.
    bool shownAsTheyAre(std::string_view bytes) const;
    // shown, for the store's composers of lines.
    std::function<std::string(std::string_view)> fieldText() const;
    // Writes "velmora-cli: " and line, a line of its own, to err.
    void say(const std::string& line) const;
    // Says the usage error on err; 2.
    int usage(const std::string& error) const;
    // Says why the command failed, and with no menu tree where the phone's layout looks, where it was
    // looked for; 1.
    int failed(const std::string& why) const;
    // Says, when no phone's files were found, where they were looked for and how to point at a copy; 1.
    int hinted() const;
    // Says the store's reason for a refusal, unless its log said it already; 1.
    int refused(const std::string& reason) const;
    // The exit status of a writing operation's result, with the store's reason when it was refused.
    int written(const StoreResult& result) const;
    // written, for add, rm, mv and mkdir: a dry run's change is printed, in the words of its version.
    int changed(const StoreResult& result) const;
    // 1 with a message when the menu tree cannot be opened for reading, else 0.
    int treeUnopened() const;
    // 1 with a message when folder is no folder to list (MenuStore::isFolder), else 0.
    int notAFolder(const std::string& folder) const;
    // Says on err each line of what the history holds that the next change will leave alone.
    void sayDistrustedChanges() const;
};
