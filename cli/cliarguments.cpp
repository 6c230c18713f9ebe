/*
 * Turns argv into the fields of CliArguments, checking only the form of the command line and
 * keeping folders as typed. parse walks the words once, taking global options wherever they stand
 * before "--" and setting aside what follows the command's name. The command must be known before
 * those words can be judged, so its options are taken out of them afterwards, and the operands
 * left over are counted and stored last. A failure returns false with a message in error. Some
 * steps also read error as a flag, so it must be empty when parse is called.
 */
#include "cliarguments.h"

#include "clicommands.h"
#include "menustore.h"
#include "menuwords.h"

#include <climits>

namespace {

// Appends to positions instead of replacing them, so one list can be filled over several calls.
// Ten characters at most keep value within 9999999999, which a long long holds; "2147483648"
// passes that test and is refused against a 32-bit INT_MAX. Leading zeros are accepted, so "007"
// is 7.
bool positionArgument(const std::string& text, std::vector<int>& positions, std::string& error) {
    long long value = 0;
    bool digits = !text.empty() && text.size() <= 10;
    for (char c : text) {
        // Once digits is false it stays false and value stops growing, so a very long text cannot
        // overflow it while the loop runs on.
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

// The largest std::size_t, so the upper bound in countIs never refuses.
constexpr std::size_t anyNumber = static_cast<std::size_t>(-1);

// Both bounds are inclusive; low equal to high asks for an exact count.
bool countIs(const std::vector<std::string>& args, std::size_t low, std::size_t high, std::string& error) {
    if (args.size() >= low && args.size() <= high)
        return true;
    error = args.size() < low ? "missing arguments" : "too many arguments";
    return false;
}

using Command = CliArguments::Command;

// The commands whose answer shows names from the phone's files.
bool showsNames(Command command) {
    // This list decides who may use --raw and, through answersInJson, nearly all of who may use
    // --json. A command added to the enum falls to the default and is refused both until it is
    // listed.
    switch (command) {
    case Command::Folders:
    case Command::Ls:
    case Command::Apps:
    case Command::Tree:
    case Command::Check:
    case Command::Repair:
    case Command::History:
    case Command::Show:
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
    // The clash of the two options is tested first, so "ls --json --raw" is told about the pair
    // although ls takes either alone.
    if (args.json && args.raw)
        error = "--raw does not go with --json, whose names are always text";
    else if (args.json && !answersInJson(args.command))
        error = "--json does not go with " + word;
    else if (args.raw && !showsNames(args.command))
        error = "--raw does not go with " + word;
    // Relies on error being empty on entry: parse has already returned if a global option set it.
    return error.empty();
}

// Whether arg is meant as an option: it starts with "-" and is no negative number, which is a wrong
// position rather than an unknown option, nor "-" alone, which names standard input.
bool isOption(const std::string& arg) {
    // Only the first character after the "-" is looked at, so "-5x" also counts as an operand and
    // is refused later as a position.
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// A command not listed here gets "has no option --dry-run" from commandOptions; hasForce works the
// same way for --force.
bool hasDryRun(Command command) {
    switch (command) {
    case Command::Repair:
    case Command::Import:
    case Command::Add:
    case Command::Rm:
    case Command::Mv:
    case Command::Mkdir:
        return true;
    default:
        return false;
    }
}

bool hasForce(Command command) {
    switch (command) {
    case Command::Import:
    case Command::Edit:
    case Command::Undo:
    case Command::Add:
    case Command::Repair:
        return true;
    default:
        return false;
    }
}

std::string unknownCommand(const std::string& word) {
    // A word after "--" that looks like an option was no slip of a command's name.
    std::string nearest = word.rfind('-', 0) == 0 ? "" : nearestCommand(word);
    return "unknown command '" + word + "'" + (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)");
}

// Zero is refused because the version field uses 0 for "not given": "undo 0" would otherwise take
// back the last change. The empty-list case is caught by the first half of the test, before
// number[0] is read.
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

// Returning true means only that the word was a global option, not that it was a good one: the
// caller has to look at error as well.
bool CliArguments::globalOption(const std::vector<std::string>& args, std::size_t& i, std::string& error) {
    const std::string& arg = args[i];
    if (arg == "--quiet") {
        verbose = false;
        quiet = true;
    } else if (arg == "--verbose" || arg == "-v") {
        verbose = true;
        quiet = false;
    } else if (arg == "--json") {
        json = true;
    } else if (arg == "--raw") {
        raw = true;
    } else if (arg == "--help" || arg == "-h") {
        help = true;
    } else if (arg == "--version") {
        showVersion = true;
    } else if (arg == "--root" || arg.rfind("--root=", 0) == 0) {
        bool joined = arg != "--root";
        if (!joined && i + 1 >= args.size()) {
            error = "--root needs a directory";
            return true;
        }
        // "--root=/x" is cut after its seven characters. The separate form takes the next word
        // whatever it looks like, so "--root --json" names a directory "--json".
        root = joined ? arg.substr(7) : args[++i];
        if (root.empty())
            error = "--root needs a directory";
    } else {
        return false;
    }
    return true;
}

// "help" has no entry in the command table, so it is caught before the lookup. command then keeps
// its default, which is why parse must look at helpCommand_ before it uses command.
bool CliArguments::commandWord(const std::string& word, std::string& error) {
    if (word == "help") {
        helpCommand_ = true;
        return true;
    }
    const CliCommand* named = cliCommandNamed(word);
    if (!named) {
        error = unknownCommand(word);
        return false;
    }
    command = named->command;
    return true;
}

bool CliArguments::parse(int argc, char** argv, std::string& error) {
    // Drops the program's name; argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool ended = false, named = false;
    std::string word;
    std::vector<Word> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" is swallowed. A second one is an ordinary word, and one before the
        // command still leaves the command to be named.
        if (!ended && arg == "--") {
            ended = true;
        } else if (!ended && globalOption(args, i, error)) {
            if (!error.empty())
                return false;
            // Before a command, help and version are asked of the program, and answered at once.
            if (!named && (help || showVersion))
                return true;
        } else if (named) {
            // Whether an option suits the command is left open here. The flag remembers what "--"
            // did, so in "mkdir root -- -x" the name "-x" stays an operand.
            words.push_back({arg, ended || !isOption(arg)});
        } else if (!ended && isOption(arg)) {
            error = "unknown option " + arg;
            return false;
        } else if (!commandWord(arg, error)) {
            return false;
        } else {
            named = true;
            word = arg;
        }
    }
    // Tested before the command's own words are checked, so "ls --bogus --version" still answers
    // with the version.
    if (showVersion)
        return true;
    if (!named) {
        error = "no command";
        return false;
    }
    // Must come before the test of help: "help ls --help" sets both, and the topic is ls, not the
    // word "help".
    if (helpCommand_)
        return helpOperands(words, error);
    if (help) {
        helpTopic = word;
        return true;
    }
    // The order counts: commandOptions fills operands, expected and destinationGiven_, which
    // parseOperands then reads.
    std::vector<std::string> operands;
    return optionsFit(*this, word, error) && commandOptions(words, operands, error) &&
           parseOperands(operands, error);
}

bool CliArguments::helpOperands(const std::vector<Word>& words, std::string& error) {
    help = true;
    if (words.size() > 1) {
        error = "help takes one command";
        return false;
    }
    if (words.empty())
        return true;
    if (!words[0].operand) {
        error = "help has no option " + words[0].text;
        return false;
    }
    if (!cliCommandNamed(words[0].text)) {
        error = unknownCommand(words[0].text);
        return false;
    }
    helpTopic = words[0].text;
    return true;
}

bool CliArguments::commandOptions(const std::vector<Word>& words, std::vector<std::string>& operands,
                                  std::string& error) {
    const std::string commandName = cliCommandOf(command).name;
    // Set before the loop so that a given --into replaces it.
    if (command == Command::Repair)
        into = rootFolder;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& text = words[k].text;
        bool valued = text == "--into" || text == "--to" || text == "--at";
        // Tested before the option names, so "--force" after "--" is kept as an operand.
        if (words[k].operand) {
            operands.push_back(text);
        } else if (text == "--dry-run" && hasDryRun(command)) {
            dryRun = true;
        } else if (text == "--force" && hasForce(command)) {
            force = true;
        } else if (text == "--expect" && (command == Command::Rm || command == Command::Mv)) {
            expectGiven_ = true;
            // Takes every operand up to the next option, so the folder and positions have to stand
            // before --expect: "rm root 3 5 --expect A B" pairs A with 3 and B with 5. k stops on
            // the last item taken, and the outer loop steps past it.
            for (; k + 1 < words.size() && words[k + 1].operand; ++k) {
                if (!isItemPiece(words[k + 1].text)) {
                    error = "not an item: " + words[k + 1].text;
                    return false;
                }
                expected.push_back(words[k + 1].text);
            }
        } else if (valued && (command == (text == "--into" ? Command::Repair : Command::Mv))) {
            if (k + 1 >= words.size()) {
                error = text + (text == "--at" ? " needs a position" : " needs a folder");
                return false;
            }
            // The next word is the value even when it starts with "-". A negative --at is still
            // refused by positionArgument, so a position of -1 can only be the default.
            const std::string& value = words[++k].text;
            std::vector<int> at;
            if (text == "--into")
                into = value;
            if (text == "--to")
                destination = value;
            if (text == "--at" && !positionArgument(value, at, error))
                return false;
            if (text == "--at")
                position = at[0];
            destinationGiven_ = destinationGiven_ || text == "--to";
        } else {
            error = commandName + " has no option " + text;
            return false;
        }
    }
    return true;
}

bool CliArguments::positionsAndExpected(const std::vector<std::string>& args, std::size_t from,
                                        std::string& error) {
    for (std::size_t k = from; k < args.size(); ++k) {
        if (!positionArgument(args[k], positions, error))
            return false;
    }
    // The flag is tested, not the list, so "rm root 3 --expect" fails with 1 position against 0
    // items instead of running as if nothing had been expected.
    if (!expectGiven_ || expected.size() == positions.size())
        return true;
    error = "--expect needs one item per position (" + std::to_string(positions.size()) + " positions, " +
            std::to_string(expected.size()) + " items)";
    return false;
}

bool CliArguments::parseOperands(const std::vector<std::string>& args, std::string& error) {
    switch (command) {
    case Command::Folders:
    case Command::Ls:
        folder = args.empty() ? rootFolder : args[0];
        return countIs(args, 0, 1, error);
    case Command::Tree:
    case Command::Check:
    case Command::History:
    case Command::Paths:
    case Command::Repair:
    case Command::Edit:
        return countIs(args, 0, 0, error);
    case Command::Show:
    case Command::Undo:
        return countIs(args, 0, 1, error) && (args.empty() || versionArgument(args[0], version, error));
    case Command::Backup:
    case Command::Restore:
    case Command::Import:
        if (!countIs(args, 1, 1, error))
            return false;
        file = args[0];
        return true;
    case Command::Export:
        if (!countIs(args, 0, 1, error))
            return false;
        file = args.empty() ? "" : args[0];
        return true;
    case Command::Apps:
        if (!countIs(args, 1, 1, error))
            return false;
        catalogue = args[0];
        if (MenuStore::catalogueSource(catalogue))
            return true;
        error = "no catalogue " + catalogue + " (sys, phone, card or user)";
        return false;
    case Command::Add:
        if (!countIs(args, 2, anyNumber, error))
            return false;
        folder = args[0];
        // Only the form is checked, starting after the folder; repeated identifiers are kept in
        // the order given.
        for (std::size_t k = 1; k < args.size(); ++k) {
            if (!isCanonicalUuid(args[k])) {
                error = "not a uuid: " + args[k];
                return false;
            }
            ids.push_back(args[k]);
        }
        return true;
    case Command::Rm:
        if (!countIs(args, 2, anyNumber, error))
            return false;
        folder = args[0];
        return positionsAndExpected(args, 1, error);
    case Command::Mv:
        // Needs SOURCE and at least one position. DEST is an option's value and not among the
        // operands, so its flag is tested here.
        if (args.size() < 2 || !destinationGiven_) {
            error = "mv needs SOURCE POSITION... --to DEST";
            return false;
        }
        folder = args[0];
        return positionsAndExpected(args, 1, error);
    case Command::Mkdir:
        if (!countIs(args, 2, 2, error))
            return false;
        folder = args[0];
        name = args[1];
        return true;
    }
    return false;
}
