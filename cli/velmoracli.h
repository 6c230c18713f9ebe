#pragma once

#include "cliarguments.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MenuStore;
struct OutlineImport;
struct PhoneLayout;
struct RegistryEntry;
struct TreeSectionView;
struct VersionChange;
namespace safefile {
struct ReadResult;
}

// velmora-cli's commands on one store. Answers go to out; the store's log and the program's own
// messages go to err.
class VelmoraCli {
public:
    VelmoraCli(std::ostream& out, std::ostream& err);
    ~VelmoraCli();

    // Runs the command of args; the exit status: 0 done, 1 the store refused or failed, 2 usage error.
    int run(const CliArguments& args);

private:
    // Reading (clireading.cpp).
    int folders(const CliArguments& args);
    int items(const CliArguments& args);
    int apps(const CliArguments& args);
    int tree(const CliArguments& args);
    int check(const CliArguments& args);
    int history(const CliArguments& args);
    int paths(const CliArguments& args);

    // What a version did (clishow.cpp).
    int show(const CliArguments& args);
    // One change of a version as a line a person reads ("moved Clock from Main Menu to Games").
    std::string changeLine(const VersionChange& change) const;

    // Changing (clichanges.cpp).
    int add(const CliArguments& args);
    int remove(const CliArguments& args);
    int move(const CliArguments& args);
    int makeFolder(const CliArguments& args);
    int repair(const CliArguments& args);
    int undo(const CliArguments& args);
    int backup(const CliArguments& args);
    int restore(const CliArguments& args);

    // The menu as an outline (clioutline.cpp).
    int exportOutline(const CliArguments& args);
    int importOutline(const CliArguments& args);
    int editOutline(const CliArguments& args);
    // Imports outline and says what it did, or why it refused; false when it refused.
    bool imported(const std::string& outline, OutlineImport& import);
    // Asks on the terminal what to do with a refused outline: edit it again, leave the menu (also when
    // there is no terminal to ask), or with offerForce apply it over another program's change.
    std::string whatNow(bool offerForce);

    // Folders by name (clifoldernames.cpp).
    // Makes each folder of args (FOLDER, mv's DEST, repair's --into) the uuid of the folder it names
    // (folderResolved); 1 with a message when one names no folder or several.
    int foldersResolved(CliArguments& args);
    // folder, as given, made a uuid: "root" the root's, a uuid itself, else the name of exactly one
    // folder of the menu (MenuStore::entriesNamed, as ls prints names or as their bytes). 1 with a
    // message when no folder or several bear the name, else 0.
    int folderResolved(std::string& folder);
    // Says that folders all bear name, with each one's uuid and the folders it stands in; 1.
    int severalNamed(const std::string& name, const std::vector<RegistryEntry>& folders);

    // Bytes of a name or identifier from the phone's files as plain output prints them: as text, the
    // way the window shows them, or with --raw as they are.
    std::string shown(std::string_view bytes) const;
    // shown, for the store's composers of lines.
    std::function<std::string(std::string_view)> fieldText() const;
    // Reads the menu tree once, handing each folder to each; 1 with a message when the tree cannot be
    // read (to its end), else 0.
    int readSections(const std::function<void(const TreeSectionView&)>& each);
    // 1 with a message when the menu tree cannot be read, else 0.
    int treeUnreadable();
    // Says the menu tree cannot be read, and why (read went wrong); 1.
    int cannotReadTree(const safefile::ReadResult& read);
    // The checks before rm and mv: the tree readable, and without --expect every position an item.
    int positionsChecked(const CliArguments& args);
    // What each position of rm and mv must hold: --expect's identifiers, or any item ("").
    static std::vector<std::string> expectedAt(const CliArguments& args);
    // 2 with a usage message when mv's --at is no place of DEST once the items left SOURCE, else 0.
    int placeMissing(const CliArguments& args);
    // 2 with a usage message when a position is not an item of folder, else 0.
    int positionsMissing(const std::string& folder, const std::vector<int>& positions);
    // 1 with a message when folder is no folder to list (MenuStore::isFolder), else 0.
    int notAFolder(const std::string& folder);
    // The exit status of a writing operation that returned ok, with the store's reason when it failed.
    int written(bool ok);
    // Says the store's reason for its last refusal, unless its log said it already; 1.
    int refused();
    // written, for add, rm, mv and mkdir: a dry run's change is printed, in the words of its version.
    int changed(bool ok);
    int usage(const std::string& error);
    // Whether the command writes the menu files (and so finishes what killed writers left first).
    static bool changesTheMenu(CliArguments::Command command);
    // Says on standard error which records in the history are no change of ours and are left alone.
    void warnOfDistrustedChanges();
    // Says why the command failed, and with no menu tree where the phone's layout looks, noPhoneFiles;
    // 1.
    int failed(const std::string& why);
    // Says, when no phone's files were found, where they were looked for and how to point at a copy; 1.
    int hinted();
    // Where the menu tree was looked for and how to point velmora-cli at a copy of a phone's files:
    // lines to print.
    static std::string noPhoneFiles(const PhoneLayout& phone);

    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<MenuStore> store_;
    bool raw_ = false;
    bool logShown_ = false; // the store's log goes to err_
};
