/*
 * Keeps one table of the program's commands and answers from it: lookup by name or by enum value,
 * the suggestion for a mistyped word, the whole usage and the help of one command. Each entry ties
 * a name to its enum value, its texts and the function that carries it out, so parsing and help
 * share the same names. The table is built on first use and not changed afterwards, so pointers
 * and references into it stay valid while the program runs. Its order is the order of the usage
 * and settles ties between suggestions.
 */
#include "clicommands.h"

#include "commands/commandunits.h"

#include <algorithm>
#include <sstream>

namespace {

using Command = CliArguments::Command;

// Shared by the two commands that can do without a folder. The others spell out their own line,
// since "(the default)" would be untrue where FOLDER is required.
const char* const kFolderArgument =
    "  FOLDER            a folder's name as ls prints it, its uuid, or \"root\" (the default)\n";

// A static inside the function is built at the first call, so code running before main could use
// it too. In the entries, the closing flag is true exactly for the commands that can change the
// menu.
const std::vector<CliCommand>& table() {
    // Each line of a summary ends with a newline and carries no indent, because cliUsage adds one.
    // A summary must not be empty: cliUsage cuts the indent off its first line, and substr would
    // throw on an empty string. Argument lines are printed as they stand, with their blanks.
    static const std::vector<CliCommand> commands = {
        {"folders", Command::Folders, "[FOLDER]", "sub-folders, one line each: uuid TAB name\n",
         kFolderArgument, "folders root", command::folders, false},
        {"ls", Command::Ls, "[FOLDER]", "items, one line each: position TAB uuid TAB type TAB name\n",
         kFolderArgument, "ls Games --json", command::ls, false},
        {"apps", Command::Apps, "sys|phone|card|user",
         "catalogue records, one line each: uuid TAB type TAB name\n",
         "  sys|phone|card|user  the catalogue: SysRegistry, InstalledDB, CardRegistry or UserRegistry\n",
         "apps phone", command::apps, false},
        {"tree", Command::Tree, "", "the menu from the root, two blanks more per level\n", "", "tree",
         command::tree, false},
        {"add", Command::Add, "[--dry-run] [--force] FOLDER UUID...",
         "append the identifiers to FOLDER's items; --force even\n"
         "those no catalogue knows\n",
         "  FOLDER            a folder's name as ls prints it, its uuid, or \"root\"\n"
         "  UUID...           the identifiers to append, as apps prints them\n"
         "  --dry-run         print the change (\"add 2 items to Games\") and make none\n"
         "  --force           also identifiers no catalogue knows (they show as \"<<< No data >>>\")\n",
         "add root 07fbd5c6-3c25-4f8d-8617-55d60e98f317", command::add, true},
        {"rm", Command::Rm, "[--dry-run] FOLDER POSITION... [--expect ITEM...]",
         "remove the items at these positions of FOLDER\n",
         "  FOLDER            a folder's name as ls prints it, its uuid, or \"root\"\n"
         "  POSITION...       positions counted from 0, as ls shows them\n"
         "  --expect ITEM...  act only while each position still holds the item given for it, as ls\n"
         "                    prints it, in the same order; without it, only while each holds an item\n"
         "  --dry-run         print the change and make none\n",
         "rm root 3 5 --expect 07fbd5c6-3c25-4f8d-8617-55d60e98f317 c74fa2bf-7920-4d6a-aedc-9350d0167d50",
         command::rm, true},
        {"mv", Command::Mv, "[--dry-run] SOURCE POSITION... [--expect ITEM...] --to DEST [--at POSITION]",
         "move these items of SOURCE to the end of DEST, or to\n"
         "POSITION of it (counted after they left SOURCE)\n",
         "  SOURCE, DEST      folders: a name as ls prints it, a uuid, or \"root\"\n"
         "  POSITION...       positions in SOURCE counted from 0, as ls shows them\n"
         "  --expect ITEM...  as for rm\n"
         "  --to DEST         the folder to move them to\n"
         "  --at POSITION     where in DEST, counted once they left SOURCE; the end when not given\n"
         "  --dry-run         print the change and make none\n",
         "mv root 7 --to Tools --at 0", command::mv, true},
        {"mkdir", Command::Mkdir, "[--dry-run] FOLDER NAME",
         "create a folder NAME inside FOLDER; prints the new uuid\n",
         "  FOLDER            a folder's name as ls prints it, its uuid, or \"root\"\n"
         "  NAME              the new folder's name (after -- when it starts with -)\n"
         "  --dry-run         print the change (\"create folder NAME in Main Menu\") and make none\n",
         "mkdir root Favourites", command::mkdir, true},
        {"check", Command::Check, "",
         "report what a person would want mended, one finding a line:\n"
         "kind TAB details; exit 1 when one is a fault (entries in\n"
         "several folders alone, as the phone writes them, are none)\n",
         "", "check || echo 'something to mend'", command::check, false},
        {"repair", Command::Repair, "[--dry-run] [--force] [--into FOLDER]",
         "mend what check finds, one line a mend: action TAB kind TAB\n"
         "details; what is found outside the tree goes to FOLDER (root);\n"
         "refused while a catalogue cannot be read, unless --force\n",
         "  --dry-run         print the mends and change nothing\n"
         "  --force           even while a catalogue cannot be read (what it names looks unknown)\n"
         "  --into FOLDER     where applications no folder shows go: a folder's name, its uuid or\n"
         "                    \"root\" (the root when not given)\n",
         "repair --dry-run", command::repair, true},
        {"history", Command::History, "",
         "the versions kept before each change, newest first:\n"
         "number TAB time TAB change; show NUMBER says what one did\n",
         "", "history", command::history, false},
        {"undo", Command::Undo, "[--force] [NUMBER]",
         "take the last change back, or bring back version NUMBER;\n"
         "--force even when another program changed the files since\n",
         "  NUMBER            a version as history numbers it; the last change when not given\n"
         "  --force           even when another program changed the files since the last change\n",
         "undo 3", command::undo, true},
        {"show", Command::Show, "[NUMBER]",
         "what the change of version NUMBER (the newest) did: each\n"
         "item moved, added or removed, each folder made or renamed\n",
         "  NUMBER            a version as history numbers it; the newest when not given\n", "show 3",
         command::show, false},
        {"backup", Command::Backup, "FILE", "write the menu tree and the four catalogues into a tar file\n",
         "  FILE              the tar archive to write, replaced whole\n", "backup menu.tar", command::backup,
         false},
        {"restore", Command::Restore, "FILE", "bring back the menu tree and UserRegistry of a backup\n",
         "  FILE              a tar archive backup wrote\n", "restore menu.tar", command::restore, true},
        {"paths", Command::Paths, "",
         "the files and folders in use, one line each:\n"
         "name TAB path TAB exists|missing\n",
         "", "paths", command::paths, false},
        {"export", Command::Export, "[FILE]",
         "the menu as an outline to edit as text, into FILE or on\n"
         "standard output\n",
         "  FILE              the file to write, replaced whole; standard output when not given\n",
         "export menu.txt", command::exportOutline, false},
        {"import", Command::Import, "[--dry-run] [--force] FILE",
         "make the menu match an edited outline (FILE - for standard\n"
         "input) in one change; prints what it does, one line each\n",
         "  FILE              the edited outline; - for standard input\n"
         "  --dry-run         print what it would do and change nothing\n"
         "  --force           apply it even over a change made since the outline was exported\n",
         "import --dry-run menu.txt", command::importOutline, true},
        {"edit", Command::Edit, "[--force]",
         "export into a temporary file, open it in $VISUAL, $EDITOR\n"
         "or vi, and import what is saved\n",
         "  --force           apply it even over a change made meanwhile by another program\n", "edit",
         command::edit, true},
    };
    return commands;
}

// Width of the column for a name and its synopsis. With the two blanks before it, summaries start
// after 35 characters.
constexpr std::size_t kSynopsisWidth = 33;

// The lines of text, each put after indent.
std::string indented(const std::string& text, const std::string& indent) {
    // getline drops each newline and the loop puts it back, so a last line without one gains it;
    // an empty text gives an empty result.
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line))
        out += indent + line + '\n';
    return out;
}

// Letters to add, drop or change to make a of b.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the usual table is enough: after round i, row[j] is the distance from the first i
    // letters of a to the first j letters of b. It starts as the cost of building b from nothing.
    // For "lss" against "ls" the row goes 0 1 2, then 1 0 1, then 2 1 0, then 3 2 1, so the
    // distance is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value for j - 1, which the row itself has already overwritten
        // by the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // The three choices are to drop a letter of a, to add one of b, or to change one into
            // the other, which is free when they match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

const std::vector<CliCommand>& cliCommands() {
    return table();
}

// The match is exact, case included. The pointer leads into the shared table, so the caller must
// not free it; null means no such command, and "help" gives null as well.
const CliCommand* cliCommandNamed(const std::string& name) {
    for (const CliCommand& command : table()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

// The result of the search is dereferenced without a test, so every value of Command needs an
// entry in the table. A new enum value without one would read past the end.
const CliCommand& cliCommandOf(CliArguments::Command command) {
    return *std::find_if(table().begin(), table().end(),
                         [command](const CliCommand& entry) { return entry.command == command; });
}

std::string nearestCommand(const std::string& word) {
    // "help" is a command word without a table entry, so it is added by hand to be suggested like
    // the rest.
    std::vector<std::string> names{"help"};
    for (const CliCommand& command : table())
        names.emplace_back(command.name);
    // Two letters off is a slip; more is another word. A two-letter name is only near with one letter
    // off, or it would be near every other short word.
    std::string nearest;
    // One more than the largest distance accepted below, so the first name within its limit is
    // taken.
    std::size_t best = 3;
    for (const std::string& name : names) {
        std::size_t distance = editDistance(word, name);
        // The limit is 1 for "ls", "rm" and "mv" and 2 for longer names, so "xy" suggests nothing.
        // Only a smaller distance replaces the choice: "rv" is one letter from both "rm" and "mv"
        // and gets "rm", which comes first in the table.
        if (distance <= std::min<std::size_t>(2, name.size() - 1) && distance < best) {
            best = distance;
            nearest = name;
        }
    }
    // A word of one letter is left out of the search by beginnings, where it would say too little.
    // An empty word also ends here without a suggestion.
    if (!nearest.empty() || word.size() < 2)
        return nearest;
    // The start of one name alone ("hist") means that one.
    for (const std::string& name : names) {
        // Reached only when no name was near: "hist" is three letters short of "history", over the
        // limit, but begins it. A word longer than the name never matches, as compare stops at the
        // name's end. A second match makes the word ambiguous, and nothing is suggested.
        if (name.compare(0, word.size(), word) == 0) {
            if (!nearest.empty())
                return "";
            nearest = name;
        }
    }
    return nearest;
}

std::string cliUsage() {
    std::string usage = "usage: velmora-cli [--root DIR] [--verbose|--quiet] [--json|--raw] COMMAND [ARGS]\n"
                        "       velmora-cli help [COMMAND] | COMMAND --help | --version\n";
    // As many blanks as stand before a summary that shares a line with its command, so all summary
    // lines meet in one column.
    const std::string beside(2 + kSynopsisWidth, ' ');
    for (const CliCommand& command : table()) {
        // A command without a synopsis, such as tree, gets no blank after its name.
        std::string line = std::string(command.name) + (*command.synopsis ? " " : "") + command.synopsis;
        std::string summary = indented(command.summary, beside);
        // Strictly shorter, so at least one blank parts the two columns. "folders [FOLDER]" has 16
        // characters and gets 17 blanks, which with the leading two makes 35; the summary's own
        // first indent of 35 is cut off to make up for it. The synopsis of add is too long, so its
        // summary starts on the next line.
        if (line.size() < kSynopsisWidth)
            usage +=
                "  " + line + std::string(kSynopsisWidth - line.size(), ' ') + summary.substr(beside.size());
        else
            usage += "  " + line + '\n' + summary;
    }
    // The commands named here for --raw and --json are written by hand and must be kept in step
    // with showsNames and answersInJson, which do the refusing.
    usage +=
        "FOLDER is a folder's name as ls prints it, when no other folder the catalogues know bears it\n"
        "(exactly: case and blanks count; \"Main Menu\" is the root), its uuid, or \"root\"; a name that\n"
        "has the form of a uuid is taken as one. Positions count from 0 as ls shows them. -- ends the\n"
        "options, so what follows it is an argument even when it starts with -.\n"
        "Names are printed as text (UTF-8, or decoded from GBK); --raw prints their bytes as the files\n"
        "hold them (folders, ls, apps, tree, check, history, show, repair).\n"
        "--json prints one JSON document (folders, ls, apps, tree, check, history, show, repair, paths).\n"
        "--verbose (-v) prints the store's log on standard error; --quiet, the default, does not.\n"
        "--root DIR works on a copy of a phone's files (and wins over VELMORA_ROOT).\n"
        "Options go before or after the command. 'velmora-cli help COMMAND' tells more of one.\n";
    return usage;
}

std::string cliCommandHelp(const CliCommand& command) {
    std::string help = "usage: velmora-cli " + std::string(command.name) + (*command.synopsis ? " " : "") +
                       command.synopsis + '\n';
    // Works on a copy, since the table's text begins in lower case for the usage and has to stay
    // so. The cast to unsigned char is needed because toupper is undefined for negative values
    // other than EOF.
    std::string summary = command.summary;
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    help += summary;
    // Comes with its own line ends and may be empty, so nothing is put between it and the example.
    help += command.arguments;
    help += "example: velmora-cli " + std::string(command.example) + '\n';
    return help;
}
