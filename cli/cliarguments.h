#pragma once

#include <string>
#include <vector>

// The command line of velmora-cli, checked for form: options, a known command, the right number of
// arguments, folders and identifiers to add in canonical form, the pieces --expect names as items,
// positions as numbers. Whether a position
// exists in its folder is checked later, against the menu tree.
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
        Edit
    };

    std::string root; // --root DIR, empty when not given
    bool quiet = false;
    bool help = false;
    bool showVersion = false; // --version
    bool json = false;        // --json: one JSON document instead of lines
    bool raw = false;         // --raw: names as the phone's files hold their bytes, not as text
    Command command = Command::Folders;
    std::string folder;                // folders, ls, add, rm, mkdir; the source of mv
    std::string destination;           // mv
    int position = -1;                 // mv --at POSITION, -1 for the end of DEST
    std::vector<std::string> ids;      // add
    std::vector<int> positions;        // rm, mv
    std::vector<std::string> expected; // rm, mv with --expect: the item each position must hold, as ls
                                       // prints it
    std::string catalogue;             // apps
    std::string name;                  // mkdir
    std::string into;                  // repair --into, the root when not given
    bool dryRun = false;               // repair and import --dry-run
    long version = 0;                  // undo NUMBER, 0 for the last change
    bool force = false;                // import, edit, undo, add and repair --force; undo's: even when
                                       // another program changed the files since the last change; add's:
                                       // identifiers no catalogue knows; repair's: with a catalogue unread
    std::string file;                  // backup, restore, import; export, empty for standard output

    // Fills the fields from argv; false with error set when the command line is not of the form.
    bool parse(int argc, char** argv, std::string& error);

private:
    // The arguments of the command after its name.
    bool parseCommand(std::vector<std::string> args, std::string& error);
    // Takes the options of repair out of args.
    bool repairOptions(std::vector<std::string>& args, std::string& error);
    // Takes --force (undo's, add's) out of args.
    void forceOption(std::vector<std::string>& args);
    // Takes the options of import and edit out of args.
    bool outlineOptions(std::vector<std::string>& args, std::string& error);
    // Takes "--at POSITION" off the end of mv's args.
    bool moveOptions(std::vector<std::string>& args, std::string& error);
    // Positions in args[from, end), then, after "--expect", one item for each.
    bool positionsAndExpected(const std::vector<std::string>& args, std::size_t from, std::size_t end,
                              std::string& error);
};

// The usage text, ending with a line feed.
const char* cliUsage();
