#pragma once

#include "changecontext.h"
#include "format/appregistry.h"
#include "format/catalogueproblem.h"
#include "format/menucatalogues.h"
#include "format/phonefiles.h"
#include "format/registryentry.h"
#include "history/menuversions.h"
#include "history/versionchanges.h"
#include "outlineimporting.h"
#include "phonelayout.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

class MenuChange;
class MenuOutline;
class MenuRepair;
struct PlannedImport;
struct PlannedRepair;
struct PassRefusal;
struct RepairMend;
struct RewriteStep;

// The menu data: the four catalogues, the menu tree's path, the current folder and the way back up.
// Nothing of the tree is kept in memory: every listing reads the file as it stands on disk.
class MenuStore {
public:
    // Why the last writing operation that was refused did not make its change (Unreadable: see
    // catalogueProblems).
    using Refusal = StoreRefusal;

    // Loads installedDB, cardRegistry, sysRegistry and userRegistry (in that order) from where
    // PhoneLayout::current() finds them and stands at the root; the menu tree is menuTreePath.
    explicit MenuStore(const std::string& menuTreePath);
    // The same on the files of phone: its catalogues, its temporary folder and its history.
    MenuStore(const std::string& menuTreePath, const PhoneLayout& phone);
    ~MenuStore();

    // --- reading: each takes the folder it reads; the forms without one read the current folder ---

    // Appends the identifiers on folder's item line; count is their number.
    void readFolderItems(const std::string& folder, std::vector<std::string>& ids, int& count);
    void readFolderItems(std::vector<std::string>& ids, int& count);
    // Appends the items of folder that resolve to a folder (type 1); count is how many.
    void listFolders(const std::string& folder, std::vector<RegistryEntry>& folders, int& count);
    void listFolders(std::vector<RegistryEntry>& folders, int& count);
    // Appends one record per item of folder, unknown ones under noDataName with type 0.
    void listItems(const std::string& folder, std::vector<RegistryEntry>& entries, int& count);
    void listItems(std::vector<RegistryEntry>& entries, int& count);
    // Makes uuid current; push non-zero appends the folder left to history, zero drops history's last.
    void changeFolder(const std::string& uuid, int push);
    // Fills entry with the current folder's record; leaves it as it was when no registry knows it.
    void currentFolderEntry(RegistryEntry& entry);
    // The current folder's name, rootFolderName at the root, empty when unknown.
    void currentFolderName(std::string& name);
    // The record of id as the listings see it: the first of installedDB, cardRegistry, sysRegistry,
    // userRegistry that knows it. False when none does.
    bool resolveListing(const std::string& id, RegistryEntry& entry) const;
    // A catalogue as the programs offer it: by its word on the command line and, for the three that
    // applications are added from, its label in the window.
    struct CatalogueSource {
        const char* word;  // "sys", "phone", "card", "user"
        const char* label; // "System Apps", "Phone Apps", "Card Apps"; null for user, which adds nothing
        std::unique_ptr<AppRegistry> MenuStore::*catalogue;
    };
    // sys, phone, card and user in that order: the window's add sources are the first three, by index.
    static const std::vector<CatalogueSource>& catalogueSources();
    // The source whose word is word, or null.
    static const CatalogueSource* catalogueSource(const std::string& word);
    // The catalogue of source as loaded.
    const AppRegistry& catalogueOf(const CatalogueSource& source) const { return *(this->*source.catalogue); }
    // The four catalogues as one view, for the readers that ask them as the store does.
    MenuCatalogues catalogues() const;
    // The catalogues that could not be read when they were last loaded, in listing order. CardRegistry
    // is none of them on a phone without a memory card (neither the file nor the card's folder is
    // there): that phone has no card applications.
    std::vector<CatalogueProblem> catalogueProblems() const;
    // Whether id is a folder that can hold items: the root, a folder with a section in the menu tree,
    // or a record of type 1; an identifier a catalogue knows as something else is none. When it is
    // not, why says so, naming id (and saying when it is an application). Reads the tree without
    // logging; one that cannot be opened rules nothing out (whatever needs it says why it failed).
    bool isFolder(const std::string& id, std::string& why) const;
    // The entries of the menu that bear name, each identifier once: the root by rootFolderName, and
    // every record of the catalogues as the listings resolve its identifier (the first catalogue in
    // listing order that knows it), folders and applications alike. A record bears name when its name
    // is name byte for byte, or when shownAs (how a program shows a name's bytes as text) makes it
    // name. Root first, then in listing order; reads no file.
    std::vector<RegistryEntry>
    entriesNamed(const std::string& name, const std::function<std::string(std::string_view)>& shownAs) const;

    // --- writing: each takes the folders it changes, and returns its result (StoreResult): done when the
    // menu tree now holds the change; refused, with the kind of reason and the line the log got, when
    // nothing changed on disk. lastError and lastRefusal keep the same line and kind. The forms without
    // a folder change the current folder, as the window steers it, and say only whether it was done.
    // Each change is one MenuChange: made under the writers' lock, from the reads that decide it (the
    // catalogues refreshed from their files first) to the last rename, so writers in other processes
    // take turns and none loses another's change. Where expected is given, it holds the identifier the
    // caller saw at each position, in the same order ("" for any item); if any position holds
    // something else now, or nothing, nothing changes (Refusal::Stale). ---

    // While dryRun is set, addItems, removeItems, moveItems and newFolder are dry runs: each decides
    // and checks its change as it would make it, under the lock, refused as it would be, and writes
    // nothing (no file, temporary file, version or history folder; newFolder runs no uuidgen); done
    // with lastChange saying what the change would be.
    bool dryRun = false;

    // Which identifiers an add takes: only those a catalogue knows (a typo would stand in the menu as
    // "<<< No data >>>"), or any, for a caller that means to add one no catalogue knows yet.
    enum class Identifiers { Known, Any };
    // Appends the identifiers to folder's item line (a new section when it has none). Refused when
    // folder is no folder (isFolder), and with Identifiers::Known when an identifier is one that no
    // catalogue knows (Refusal::Unknown).
    StoreResult addItems(const std::string& folder, const std::vector<std::string>& ids, Identifiers taken);
    bool addItems(const std::vector<std::string>& ids, Identifiers taken = Identifiers::Known);
    bool addItem(const std::string& id, Identifiers taken = Identifiers::Known);
    // Erases the items at these positions of folder's item line.
    StoreResult removeItems(const std::string& folder, const std::vector<int>& positions,
                            const std::vector<std::string>& expected);
    bool removeItems(const std::vector<int>& positions, const std::vector<std::string>& expected = {});
    bool removeItem(int position);
    // Moves the items at these positions of folder source to folder destination: to its end, or with
    // at to that position of it, counted after the removal (so with source the destination it is a
    // reorder). A position the destination will not have is refused, and so is a destination that is
    // no folder (isFolder). The form without a destination moves into the current folder.
    static constexpr int atEnd = -1;
    StoreResult moveItems(const std::string& source, const std::vector<int>& positions,
                          const std::string& destination, const std::vector<std::string>& expected, int at);
    bool moveItems(const std::vector<int>& positions, const std::string& sourceId,
                   const std::vector<std::string>& expected = {}, int at = atEnd);
    bool moveItem(int position, const std::string& sourceId);
    // Whether destination will have position at (atEnd always) once the items at positions have left
    // source, which may be destination itself; holds gets how many items it will hold then. Read from
    // the tree as it is now, without logging, for a caller's message before it asks for the move (the
    // move checks again under the lock).
    bool hasPlaceAfterMove(const std::string& source, const std::vector<int>& positions,
                           const std::string& destination, int at, std::size_t& holds) const;
    // Creates an empty folder called name inside folder (refused when that is no folder, isFolder);
    // its identifier comes from uuidgen. createdId, when given, receives the new identifier.
    StoreResult newFolder(const std::string& folder, const std::string& name, std::string* createdId);
    bool newFolder(const std::string& name, std::string* createdId = nullptr);

    // Plans what a repair mends (MenuRepair, into the folder into) on the tree and the catalogues
    // (mends gets a line for each, and for each finding it keeps) and makes the mends as one change,
    // or with dry tries it as a dry run does (dryRun). The plan is made before the writers' lock is
    // taken, and again under it when the files changed meanwhile; a plan that mends nothing never
    // takes it. planned, when given, receives the repair that was planned, for its graph; it reads the
    // store's catalogues, so it is used before any other operation of the store. Refused when the tree
    // cannot be read, the plan cannot be made or the change not written, and unless force when a
    // catalogue cannot be read (Refusal::Unreadable): the folders and applications only it knows would
    // look lost, and be put back a second time.
    StoreResult repair(const std::string& into, bool dry, std::vector<RepairMend>& mends,
                       std::unique_ptr<MenuRepair>* planned = nullptr, bool force = false);

    // --- the menu as an outline to edit as text (MenuOutline) ---

    // Writes the outline of the menu that the root reaches to out. False when the tree cannot be read.
    bool writeOutline(std::ostream& out);
    // Makes the menu match the outline read from outline (OutlinePlan) as one change under the lock,
    // kept as one version ("import outline (3 moves, 1 new folder)"); new folders are made as
    // newFolder makes them. import.changes gets what the change does, one line each. The whole outline
    // is checked before anything is written: refused with import.problems when it is refused, and with
    // Refusal::Stale and import.changedSince when the menu changed since it was made (unless
    // import.force). With import.dryRun it is tried as a dry run does (dryRun); an outline that changes
    // nothing writes nothing and keeps no version. The change is worked out before the writers' lock is
    // taken, and again under it when the files changed meanwhile; what changes nothing never takes it.
    // The outline is read as it is planned, never held whole, and read again when it is planned again;
    // refused when it reads otherwise then, and false with no refusal when it cannot be had or is cut
    // short by a read error (whoever gives it says why).
    StoreResult importOutline(const OutlineText& outline, OutlineImport& import);
    // The same for an outline read whole from outline first.
    StoreResult importOutline(std::istream& outline, OutlineImport& import);

    // --- taking changes back: each is a change of its own, under the lock and kept as a version ---

    // Brings back the menu tree and UserRegistry as they were before this phone's newest change that no
    // undo took back yet; broughtBack, when given, receives that version's number. Refused when there is
    // nothing to undo, and, unless force, when the files are no longer as this phone's newest change
    // left them (another program changed them since; the refusal names the files).
    StoreResult undo(long* broughtBack = nullptr, bool force = false);
    // Brings back the files as they were before the change of this phone's version number; refused
    // like undo when another program changed them since the newest change.
    StoreResult bringBack(long number, bool force = false);
    // The lines that say what in the history the next change will leave alone, as no change a writer of
    // ours left for this phone (a record that does not hold up, a link where a change's folder would
    // be); reads without the lock and changes nothing.
    std::vector<std::string> distrustedChanges() const;

    // What one version's change did to the menu.
    struct VersionReport {
        MenuVersion version;
        std::vector<VersionChange> changes;
        // The menu files that are no longer as the newest version's change left them, joined for a
        // message ("UserMenuTree and UserRegistry"): what changed them since is in changes too. Empty
        // for an older version, whose change the next version's files show alone.
        std::string changedSince;
    };
    // What the change of this phone's version number (0: its newest) did, item by item
    // (changesBetween): the files the version kept against the files as the change left them, which
    // the next version of this phone kept, or the menu files themselves after the newest. Reads only,
    // takes no lock. False with why when there is no such version or a file cannot be read to its end.
    bool versionReport(long number, VersionReport& report, std::string& why) const;

    // --- backups ---

    // Writes the menu tree and the four catalogues into one tar archive at path (the archive replaced
    // whole, never left half written, each file streamed into it); catalogues that are not there are
    // left out and named in missing. Refused when path is one of the store's own (ownsPath).
    StoreResult backup(const std::string& path, std::vector<std::string>& missing);
    // Brings back the menu tree and UserRegistry of the backup at path as one change, once the backup
    // proves a whole archive in a regular file and holds a tree with a root section. The archive is read
    // as a stream and only the two members it brings back are kept, on disk, each refused above a
    // size no menu file reaches. A backup without UserRegistry brings back the tree alone and keeps
    // the phone's own UserRegistry (registryKept, when given, says so). The system's catalogues are
    // never written.
    StoreResult restore(const std::string& path, bool* registryKept = nullptr);

    // One of the phone's five files as this store uses it.
    struct PhoneFile {
        const char* name;                // as the phone names it (phonefile::kMenuTree, ...)
        std::string path;                // the path this store opens it by
        const PhoneLayout::Place* place; // where the layout puts it, on the phone
        const AppRegistry* catalogue;    // its records as last loaded; null for the menu tree
    };
    // The menu tree, UserRegistry, SysRegistry, InstalledDB and CardRegistry, in that order (a
    // backup's members follow it).
    std::vector<PhoneFile> phoneFiles() const;

    // Whether path is, or leads to (links followed, on the way too), a file or folder the store keeps
    // for itself and that no writer of a file the user names may replace: the menu tree, one of the
    // four catalogues, the history folder or anything in it, or the folder that really holds the menu
    // tree (the writers' lock). why then says which, naming path.
    bool ownsPath(const std::string& path, std::string& why) const;

    using NewContent = ::NewContent;

    std::string currentFolder;
    std::string menuTreePath;
    // Where the phone's files are, decided once when the store was made.
    PhoneLayout layout;
    std::vector<std::string> history;
    std::unique_ptr<AppRegistry> installedDB;
    std::unique_ptr<AppRegistry> cardRegistry;
    std::unique_ptr<AppRegistry> sysRegistry;
    std::unique_ptr<AppRegistry> userRegistry;

    // Called once when a change has waited about a second for another program's change to end, with
    // the folder whose lock it waits for; the change goes on waiting. Unset, the wait is silent.
    std::function<void(const std::string& folder)> onLockWait;

    // Why the last writing operation refused or failed (its result's message); empty after a success.
    std::string lastError;
    // What the last writing operation changed (in a dry run: would change), in the words its version
    // is kept under ("add 2 items to Games"); empty when it changed nothing or failed.
    std::string lastChange;
    Refusal lastRefusal = Refusal::None;

    // The versions of the menu tree and UserRegistry kept before each change. A change whose version
    // cannot be kept is refused.
    MenuVersions versions;

private:
    // What a change of this store's files needs of it.
    ChangeContext changeContext();

    // Loads again each catalogue whose file changed since it was loaded.
    void refreshCatalogues();
    // Starts a writing operation's bookkeeping: no error yet.
    void clearRefusal();
    // The result of a writing operation that made its change when done, refused as lastError and
    // lastRefusal say when not.
    StoreResult outcome(bool done) const;
    // The writing operations themselves, each true when done; on false lastError and lastRefusal say why.
    bool makeAddItems(const std::string& folder, const std::vector<std::string>& ids, Identifiers taken);
    bool makeRemoveItems(const std::string& folder, const std::vector<int>& positions,
                         const std::vector<std::string>& expected);
    bool makeMoveItems(const std::string& source, const std::vector<int>& positions,
                       const std::string& destination, const std::vector<std::string>& expected, int at);
    bool makeNewFolder(const std::string& folder, const std::string& name, std::string* createdId);
    bool makeRepair(const std::string& into, bool dry, std::vector<RepairMend>& mends,
                    std::unique_ptr<MenuRepair>* planned, bool force);
    bool makeImport(const OutlineText& outline, OutlineImport& import);
    bool makeUndo(long* broughtBack, bool force);
    bool makeBringBack(long number, bool force);
    bool makeBackup(const std::string& path, std::vector<std::string>& missing);
    bool makeRestore(const std::string& path, bool* registryKept);
    // Whether folder's items at positions are still expected, read without logging; refuses when not.
    bool stillExpected(const std::string& folder, const std::vector<std::string>& ids,
                       const std::vector<int>& positions, const std::vector<std::string>& expected);
    // How reading an outline for an import ended.
    enum class ImportRead {
        Read,    // whole, and each line could be read
        Refused, // a line could not be read: import.problems say which
        Unread,  // cut short by a read error, or not had at all: nothing is said
    };
    // Reads the tree into planned, then the outline from outline into a plan made on it, on the files
    // as they are now (the catalogues refreshed before).
    ImportRead readImport(const OutlineText& outline, OutlineImport& import, PlannedImport& planned);
    // Works out what importing the outline readImport read changes; refused, as importOutline refuses,
    // when the tree could not be read, the menu changed since the outline was made or the outline is.
    bool planImport(OutlineImport& import, PlannedImport& planned);
    // Reads the tree and works out in planned what a repair into into mends, on the files as they are
    // now (the catalogues refreshed before); mends gets its lines. Refused, as repair refuses, when the
    // tree cannot be read or the plan cannot be made.
    bool planRepair(const std::string& into, std::vector<RepairMend>& mends, PlannedRepair& planned);
    // The same once every catalogue could be read (unless force), refused as repair refuses when not.
    bool planRepairChecked(const std::string& into, bool force, std::vector<RepairMend>& mends,
                           PlannedRepair& planned);
    // Whether every catalogue could be read; when not, refuses naming the first that could not and
    // where to get it, saying what was not done ("nothing repaired").
    bool cataloguesRead(const std::string& what);
    // Whether folder can take items as the target of a change (isFolder); refuses when not.
    bool targetTakesItems(const std::string& folder);
    // The name a folder is known by, for messages.
    std::string folderName(const std::string& folder) const;
    // The identifiers on folder's item line as the file holds them now, read without logging.
    std::vector<std::string> silentItems(const std::string& folder) const;
    // The step that appends ids to folder's item line (trailer: as addPass takes it).
    RewriteStep addStep(const std::string& folder, const std::vector<std::string>& ids,
                        const std::vector<std::string>& trailer) const;
    // The step that puts ids at position at of folder's item line.
    RewriteStep insertStep(const std::string& folder, const std::vector<std::string>& ids, int at) const;
    // The line a change is refused with when a pass could not write into a folder's item line.
    std::string refusalLine(const PassRefusal& refused) const;
    // A pass that may refuse, as a step logged as progress: its refusal becomes refusalLine's.
    using RefusingPass = std::function<std::uint64_t(std::istream&, std::ostream&, PassRefusal&)>;
    RewriteStep refusingStep(std::string progress, RefusingPass pass) const;
    // Prepares in change the append of the folder's record to UserRegistry and the tree with its
    // section, placed in parent.
    bool writeFolder(MenuChange& change, const std::string& parent, const std::string& id,
                     const std::string& name);
    // The files of version number brought back in change, as the change called what; refused unless
    // force when the files are no longer as the newest of listed (this phone's versions) left them.
    bool bringBackVersion(MenuChange& change, const std::vector<MenuVersion>& listed, long number,
                          const std::string& what, long undoes, bool force);
    // The menu files a version holds, where they are now.
    std::vector<MenuVersions::File> menuFiles() const;
    // How a change names a folder: by its name, or by its identifier when it has none.
    std::string changeName(const std::string& folder) const;
    // The folder among ids that would end up inside itself if ids went into destination; empty when
    // none would.
    std::string nestingFolder(const std::string& destination, const std::vector<std::string>& ids) const;
    // Logs line, keeps it as lastError, records why and returns false.
    bool refuse(const std::string& line, Refusal why = Refusal::Other);
};
