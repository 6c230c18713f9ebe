#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The command line of velmora-cli, checked for form: options, a known command, the right number of
// arguments, identifiers to add in canonical form, the pieces --expect names as items, positions as
// numbers. A folder is kept as it was given (a uuid, "root" or a name), to be found in the menu
// later, as is whether a position exists in its folder.
struct CliArguments {
    enum class Command {
        Folders,
        Ls,
        Apps,
        Tree,
        Add,
        Rm,
        Mv,
        Mkdir,
        Check,
        Repair,
        History,
        Undo,
        Backup,
        Restore,
        Paths,
        Export,
        Import,
        Edit,
        Show
    };

    std::string root;         // --root DIR, empty when not given
    bool verbose = false;     // -v, --verbose: the store's log on standard error; --quiet turns it off again
    bool quiet = false;       // --quiet given last of the two: not even a progress line
    bool help = false;        // --help, -h, or the command help
    std::string helpTopic;    // the command whose help is asked for; empty for the whole usage
    bool showVersion = false; // --version
    bool json = false;        // --json: one JSON document instead of lines
    bool raw = false;         // --raw: names as the phone's files hold their bytes, not as text
    Command command = Command::Folders;
    std::string folder;                // folders, ls, add, rm, mkdir; the source of mv: as given, until
                                       // velmora-cli resolves it to a uuid
    std::string destination;           // mv, as given as folder is
    int position = -1;                 // mv --at POSITION, -1 for the end of DEST
    std::vector<std::string> ids;      // add
    std::vector<int> positions;        // rm, mv
    std::vector<std::string> expected; // rm, mv with --expect: the item each position must hold, as ls
                                       // prints it
    std::string catalogue;             // apps
    std::string name;                  // mkdir
    std::string into;                  // repair --into, as given as folder is; the root when not given
    bool dryRun = false;               // --dry-run of repair, import, add, rm, mv and mkdir
    long version = 0;                  // undo NUMBER, 0 for the last change; show NUMBER, 0 for the newest
    bool force = false;                // --force of import, edit, undo, add and repair; undo's: even when
                                       // another program changed the files since the last change; add's:
                                       // identifiers no catalogue knows; repair's: with a catalogue unread
    std::string file;                  // backup, restore, import; export, empty for standard output

    // Fills the fields from argv; false with error set when the command line is not of the form. The
    // options go before or after the command, each command's own after it; "--" ends them.
    bool parse(int argc, char** argv, std::string& error);

private:
    // An argument after the command: an option of the command, or after "--" or not starting with
    // "-", an operand.
    struct Word {
        std::string text;
        bool operand;
    };
    // Takes the global option at args[i] (and its value, stepping i over it); false when args[i] is
    // none. error is set when it is one without its value.
    bool globalOption(const std::vector<std::string>& args, std::size_t& i, std::string& error);
    // The command named word, or the help it asks for; false with error when there is no such command.
    bool commandWord(const std::string& word, std::string& error);
    // Takes the command's own options out of words, leaving the operands in order.
    bool commandOptions(const std::vector<Word>& words, std::vector<std::string>& operands,
                        std::string& error);
    // The operands of the command after its name.
    bool parseOperands(const std::vector<std::string>& args, std::string& error);
    // rm and mv: positions in args from from on, with --expect's items checked against them.
    bool positionsAndExpected(const std::vector<std::string>& args, std::size_t from, std::string& error);
    // The operands of "help", for the help of one command.
    bool helpOperands(const std::vector<Word>& words, std::string& error);

    bool helpCommand_ = false;      // the command word was "help"
    bool expectGiven_ = false;      // --expect was given, even with no items after it
    bool destinationGiven_ = false; // mv's --to was given
};
