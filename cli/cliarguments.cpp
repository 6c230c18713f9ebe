#include "cliarguments.h"

#include "identifier.h"
#include "menustore.h"

#include <climits>

const char* cliUsage() {
    return "usage: velmora-cli [--root DIR] [--quiet] COMMAND [ARGS]\n"
           "       velmora-cli --help | --version\n"
           "  folders [FOLDER]                 sub-folders, one line each: uuid TAB name\n"
           "  ls [FOLDER]                      items, one line each: position TAB uuid TAB type TAB name\n"
           "  apps sys|phone|card|user         catalogue records, one line each: uuid TAB type TAB name\n"
           "  tree                             the menu from the root, two blanks more per level\n"
           "  add FOLDER UUID...               append the identifiers to FOLDER's items\n"
           "  rm FOLDER POSITION...            remove the items at these positions of FOLDER\n"
           "  mv SOURCE POSITION... --to DEST  move these items of SOURCE to the end of DEST\n"
           "  mkdir FOLDER NAME                create a folder NAME inside FOLDER; prints the new uuid\n"
           "  check                            report what a person would want mended, one finding a line:\n"
           "                                   kind TAB details\n"
           "FOLDER is a uuid or \"root\"; positions count from 0 as ls shows them.\n"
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

} // namespace

bool CliArguments::parse(int argc, char** argv, std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--version") {
            version = true;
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
    command = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);
    if (command == "folders" || command == "ls") {
        folder = rootFolder;
        return countIs(args, 0, 1, error) && (args.empty() || folderArgument(args[0], folder, error));
    }
    if (command == "tree" || command == "check")
        return countIs(args, 0, 0, error);
    if (command == "apps") {
        if (!countIs(args, 1, 1, error))
            return false;
        catalogue = args[0];
        if (catalogue == "sys" || catalogue == "phone" || catalogue == "card" || catalogue == "user")
            return true;
        error = "no catalogue " + catalogue + " (sys, phone, card or user)";
        return false;
    }
    if (command == "add") {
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
    }
    if (command == "rm") {
        if (!countIs(args, 2, anyNumber, error) || !folderArgument(args[0], folder, error))
            return false;
        for (std::size_t k = 1; k < args.size(); ++k) {
            if (!positionArgument(args[k], positions, error))
                return false;
        }
        return true;
    }
    if (command == "mv") {
        // mv SOURCE POSITION... --to DEST
        if (args.size() < 4 || args[args.size() - 2] != "--to") {
            error = "mv needs SOURCE POSITION... --to DEST";
            return false;
        }
        if (!folderArgument(args[0], folder, error) || !folderArgument(args.back(), destination, error))
            return false;
        for (std::size_t k = 1; k + 2 < args.size(); ++k) {
            if (!positionArgument(args[k], positions, error))
                return false;
        }
        return true;
    }
    if (command == "mkdir") {
        if (!countIs(args, 2, 2, error) || !folderArgument(args[0], folder, error))
            return false;
        name = args[1];
        return true;
    }
    error = "unknown command " + command;
    return false;
}
