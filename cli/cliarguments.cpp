#include "cliarguments.h"

#include "format/identifier.h"
#include "format/sectionline.h"
#include "menustore.h"

#include <algorithm>
#include <climits>

const char* cliUsage() {
    return "usage: velmora-cli [--root DIR] [--quiet] COMMAND [ARGS]\n"
           "       velmora-cli --help | --version\n"
           "  folders [FOLDER]                 sub-folders, one line each: uuid TAB name\n"
           "  ls [FOLDER]                      items, one line each: position TAB uuid TAB type TAB name\n"
           "  apps sys|phone|card|user         catalogue records, one line each: uuid TAB type TAB name\n"
           "  tree                             the menu from the root, two blanks more per level\n"
           "  add [--force] FOLDER UUID...     append the identifiers to FOLDER's items; --force even\n"
           "                                   those no catalogue knows\n"
           "  rm FOLDER POSITION... [--expect ITEM...]\n"
           "                                   remove the items at these positions of FOLDER\n"
           "  mv SOURCE POSITION... [--expect ITEM...] --to DEST [--at POSITION]\n"
           "                                   move these items of SOURCE to the end of DEST, or to\n"
           "                                   POSITION of it (counted after they left SOURCE)\n"
           "  mkdir FOLDER NAME                create a folder NAME inside FOLDER; prints the new uuid\n"
           "  check                            report what a person would want mended, one finding a line:\n"
           "                                   kind TAB details; exit 1 when one is a fault (entries in\n"
           "                                   several folders alone, as the phone writes them, are none)\n"
           "  repair [--dry-run] [--force] [--into FOLDER]\n"
           "                                   mend what check finds, one line a mend: action TAB kind TAB\n"
           "                                   details; what is found outside the tree goes to FOLDER "
           "(root);\n"
           "                                   refused while a catalogue cannot be read, unless --force\n"
           "  history                          the versions kept before each change, newest first:\n"
           "                                   number TAB time TAB change\n"
           "  undo [--force] [NUMBER]          take the last change back, or bring back version NUMBER;\n"
           "                                   --force even when another program changed the files since\n"
           "  backup FILE                      write the menu tree and the four catalogues into a tar file\n"
           "  restore FILE                     bring back the menu tree and UserRegistry of a backup\n"
           "  paths                            the files and folders in use, one line each:\n"
           "                                   name TAB path TAB exists|missing\n"
           "  export [FILE]                    the menu as an outline to edit as text, into FILE or on\n"
           "                                   standard output\n"
           "  import [--dry-run] [--force] FILE\n"
           "                                   make the menu match an edited outline (FILE - for standard\n"
           "                                   input) in one change; prints what it does, one line each\n"
           "  edit [--force]                   export into a temporary file, open it in $VISUAL, $EDITOR\n"
           "                                   or vi, and import what is saved\n"
           "FOLDER is a uuid or \"root\"; positions count from 0 as ls shows them. With --expect, rm and mv\n"
           "act only when each position still holds the item given for it (as ls prints it), in the same\n"
           "order; without it, only when each position still holds an item.\n"
           "Names are printed as text (UTF-8, or decoded from GBK); --raw prints their bytes as the files\n"
           "hold them (folders, ls, apps, tree, check, history, repair).\n"
           "--json prints one JSON document (folders, ls, apps, tree, check, history, repair, paths).\n"
           "--root DIR works on a copy of a phone's files (and wins over VELMORA_ROOT).\n";
}

namespace {

bool folderArgument(const std::string& text, std::string& folder, std::string& error) {
    if (text == "root") {
        folder = rootFolder;
        return true;
    }
    if (!isCanonicalUuid(text)) {
        error = "not a folder (a uuid or \"root\"): " + text;
        return false;
    }
    folder = text;
    return true;
}

bool positionArgument(const std::string& text, std::vector<int>& positions, std::string& error) {
    long long value = 0;
    bool digits = !text.empty() && text.size() <= 10;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        if (digits)
            value = value * 10 + (c - '0');
    }
    if (!digits || value > INT_MAX) {
        error = "not a position: " + text;
        return false;
    }
    positions.push_back(static_cast<int>(value));
    return true;
}

constexpr std::size_t anyNumber = static_cast<std::size_t>(-1);

bool countIs(const std::vector<std::string>& args, std::size_t low, std::size_t high, std::string& error) {
    if (args.size() >= low && args.size() <= high)
        return true;
    error = args.size() < low ? "missing arguments" : "too many arguments";
    return false;
}

using Command = CliArguments::Command;

bool commandNamed(const std::string& word, Command& command) {
    static const struct {
        const char* word;
        Command command;
    } commands[] = {{"folders", Command::Folders}, {"ls", Command::Ls},           {"apps", Command::Apps},
                    {"tree", Command::Tree},       {"add", Command::Add},         {"rm", Command::Rm},
                    {"mv", Command::Mv},           {"mkdir", Command::Mkdir},     {"check", Command::Check},
                    {"repair", Command::Repair},   {"history", Command::History}, {"undo", Command::Undo},
                    {"backup", Command::Backup},   {"restore", Command::Restore}, {"paths", Command::Paths},
                    {"export", Command::Export},   {"import", Command::Import},   {"edit", Command::Edit}};
    for (const auto& entry : commands) {
        if (word == entry.word) {
            command = entry.command;
            return true;
        }
    }
    return false;
}

// The commands whose answer shows names from the phone's files.
bool showsNames(Command command) {
    switch (command) {
    case Command::Folders:
    case Command::Ls:
    case Command::Apps:
    case Command::Tree:
    case Command::Check:
    case Command::Repair:
    case Command::History:
        return true;
    default:
        return false;
    }
}

// The commands whose answer --json can give.
bool answersInJson(Command command) {
    return showsNames(command) || command == Command::Paths;
}

// Whether the options after the command go with it.
bool optionsFit(const CliArguments& args, const std::string& word, std::string& error) {
    if (args.json && args.raw)
        error = "--raw does not go with --json, whose names are always text";
    else if (args.json && !answersInJson(args.command))
        error = "--json does not go with " + word;
    else if (args.raw && !showsNames(args.command))
        error = "--raw does not go with " + word;
    return error.empty();
}

// An item as an item line holds it and ls prints it: one piece of the line, so no ";" and no blank.
bool isItemText(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return c == sectionline::kSeparator || c == '\n' || sectionline::isBlank(c);
    });
}

bool versionArgument(const std::string& text, long& version, std::string& error) {
    std::vector<int> number;
    if (!positionArgument(text, number, error) || number[0] == 0) {
        error = "not a version number: " + text;
        return false;
    }
    version = number[0];
    return true;
}

} // namespace

bool CliArguments::positionsAndExpected(const std::vector<std::string>& args, std::size_t from,
                                        std::size_t end, std::string& error) {
    std::size_t k = from;
    for (; k < end && args[k] != "--expect"; ++k) {
        if (!positionArgument(args[k], positions, error))
            return false;
    }
    if (positions.empty()) {
        error = "no POSITION before --expect";
        return false;
    }
    if (k == end)
        return true;
    for (++k; k < end; ++k) {
        if (!isItemText(args[k])) {
            error = "not an item: " + args[k];
            return false;
        }
        expected.push_back(args[k]);
    }
    if (expected.size() == positions.size())
        return true;
    error = "--expect needs one item per position (" + std::to_string(positions.size()) + " positions, " +
            std::to_string(expected.size()) + " items)";
    return false;
}

bool CliArguments::parse(int argc, char** argv, std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--version") {
            showVersion = true;
            return true;
        } else if (arg == "--root" || arg.rfind("--root=", 0) == 0) {
            if (arg == "--root" && i + 1 >= argc) {
                error = "--root needs a directory";
                return false;
            }
            root = arg == "--root" ? argv[++i] : arg.substr(7);
            if (root.empty()) {
                error = "--root needs a directory";
                return false;
            }
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            break;
        }
    }
    if (i >= argc) {
        error = "no command";
        return false;
    }
    std::string word = argv[i++];
    if (!commandNamed(word, command)) {
        error = "unknown command " + word;
        return false;
    }
    std::vector<std::string> args;
    for (; i < argc; ++i) {
        if (std::string(argv[i]) == "--json")
            json = true;
        else if (std::string(argv[i]) == "--raw")
            raw = true;
        else
            args.emplace_back(argv[i]);
    }
    return optionsFit(*this, word, error) && parseCommand(std::move(args), error);
}

bool CliArguments::repairOptions(std::vector<std::string>& args, std::string& error) {
    into = rootFolder;
    std::vector<std::string> rest;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--dry-run") {
            dryRun = true;
        } else if (args[k] == "--force") {
            force = true;
        } else if (args[k] == "--into") {
            if (k + 1 >= args.size()) {
                error = "--into needs a folder";
                return false;
            }
            if (!folderArgument(args[++k], into, error))
                return false;
        } else {
            rest.push_back(args[k]);
        }
    }
    args.swap(rest);
    return true;
}

void CliArguments::forceOption(std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
        if (arg == "--force")
            force = true;
        else
            rest.push_back(arg);
    }
    args.swap(rest);
}

bool CliArguments::outlineOptions(std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
        if (arg == "--force")
            force = true;
        else if (arg == "--dry-run" && command == Command::Import)
            dryRun = true;
        else if (arg.rfind("--", 0) != 0)
            rest.push_back(arg);
        else {
            error = "unknown option " + arg + " of " + (command == Command::Import ? "import" : "edit");
            return false;
        }
    }
    args.swap(rest);
    return true;
}

bool CliArguments::moveOptions(std::vector<std::string>& args, std::string& error) {
    if (args.size() < 2 || args[args.size() - 2] != "--at")
        return true;
    std::vector<int> at;
    if (!positionArgument(args.back(), at, error))
        return false;
    position = at[0];
    args.resize(args.size() - 2);
    return true;
}

bool CliArguments::parseCommand(std::vector<std::string> args, std::string& error) {
    switch (command) {
    case Command::Folders:
    case Command::Ls:
        folder = rootFolder;
        return countIs(args, 0, 1, error) && (args.empty() || folderArgument(args[0], folder, error));
    case Command::Tree:
    case Command::Check:
    case Command::History:
    case Command::Paths:
        return countIs(args, 0, 0, error);
    case Command::Repair:
        return repairOptions(args, error) && countIs(args, 0, 0, error);
    case Command::Undo:
        forceOption(args);
        return countIs(args, 0, 1, error) && (args.empty() || versionArgument(args[0], version, error));
    case Command::Backup:
    case Command::Restore:
        if (!countIs(args, 1, 1, error))
            return false;
        file = args[0];
        return true;
    case Command::Export:
        if (!countIs(args, 0, 1, error))
            return false;
        file = args.empty() ? "" : args[0];
        return true;
    case Command::Import:
        if (!outlineOptions(args, error) || !countIs(args, 1, 1, error))
            return false;
        file = args[0];
        return true;
    case Command::Edit:
        return outlineOptions(args, error) && countIs(args, 0, 0, error);
    case Command::Apps:
        if (!countIs(args, 1, 1, error))
            return false;
        catalogue = args[0];
        if (catalogue == "sys" || catalogue == "phone" || catalogue == "card" || catalogue == "user")
            return true;
        error = "no catalogue " + catalogue + " (sys, phone, card or user)";
        return false;
    case Command::Add:
        forceOption(args);
        if (!countIs(args, 2, anyNumber, error) || !folderArgument(args[0], folder, error))
            return false;
        for (std::size_t k = 1; k < args.size(); ++k) {
            if (!isCanonicalUuid(args[k])) {
                error = "not a uuid: " + args[k];
                return false;
            }
            ids.push_back(args[k]);
        }
        return true;
    case Command::Rm:
        // rm FOLDER POSITION... [--expect UUID...]
        if (!countIs(args, 2, anyNumber, error) || !folderArgument(args[0], folder, error))
            return false;
        return positionsAndExpected(args, 1, args.size(), error);
    case Command::Mv:
        // mv SOURCE POSITION... [--expect UUID...] --to DEST [--at POSITION]
        if (!moveOptions(args, error))
            return false;
        if (args.size() < 4 || args[args.size() - 2] != "--to" || args[1] == "--expect") {
            error = "mv needs SOURCE POSITION... --to DEST";
            return false;
        }
        if (!folderArgument(args[0], folder, error) || !folderArgument(args.back(), destination, error))
            return false;
        return positionsAndExpected(args, 1, args.size() - 2, error);
    case Command::Mkdir:
        if (!countIs(args, 2, 2, error) || !folderArgument(args[0], folder, error))
            return false;
        name = args[1];
        return true;
    }
    return false;
}
