#pragma once

#include "appregistry.h"
#include "registryentry.h"

#include <memory>
#include <string>
#include <vector>

// Identifier of the root of the phone's menu tree, and the name it is shown by (no catalogue holds
// it). Inline, so that tables built at start-up in other files can use them.
inline const std::string rootFolder = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
inline const std::string rootFolderName = "Main Menu";

// Text given to an item that no catalogue knows.
inline const std::string noDataName = "<<< No data >>>";

// The menu data: the four catalogues, the menu tree's path, the current folder and the way back up.
// Nothing of the tree is kept in memory: every listing reads the file as it stands on disk.
class MenuStore {
public:
    // Loads installedDB, cardRegistry, sysRegistry and userRegistry (in that order) from their phone
    // paths and stands at the root.
    explicit MenuStore(const std::string& menuTreePath);
    ~MenuStore();

    // --- reading ---

    // Appends the identifiers on the current folder's item line; count is their number.
    void readFolderItems(std::vector<std::string>& ids, int& count);
    // Appends the items of the current folder that resolve to a folder (type 1); count is how many.
    void listFolders(std::vector<RegistryEntry>& folders, int& count);
    // Appends one record per item of the current folder, unknown ones under noDataName with type 0.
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

    // --- writing: each returns true when the menu tree now holds the change. On false nothing
    // changed on disk and lastError says why (the same text the log got). ---

    // Appends the identifiers to the current folder's item line (a new section when it has none).
    bool addItems(const std::vector<std::string>& ids);
    bool addItem(const std::string& id);
    // Erases the items at these positions of the current folder's item line.
    bool removeItems(const std::vector<int>& positions);
    bool removeItem(int position);
    // Moves the items at these positions of folder sourceId to the end of the current folder.
    bool moveItems(const std::vector<int>& positions, const std::string& sourceId);
    bool moveItem(int position, const std::string& sourceId);
    // Creates an empty folder called name inside the current folder; its identifier comes from uuidgen.
    // createdId, when given, receives the new identifier.
    bool newFolder(const std::string& name, std::string* createdId = nullptr);

    std::string currentFolder;
    std::string menuTreePath;
    std::vector<std::string> history;
    std::unique_ptr<AppRegistry> installedDB;
    std::unique_ptr<AppRegistry> cardRegistry;
    std::unique_ptr<AppRegistry> sysRegistry;
    std::unique_ptr<AppRegistry> userRegistry;

    // Why the last writing operation that returned false refused or failed; empty after a success.
    std::string lastError;

private:
    // The folder among ids that would end up inside itself if ids went into currentFolder; empty when
    // none would.
    std::string nestingFolder(const std::vector<std::string>& ids) const;
    // Logs line, keeps it as lastError and returns false.
    bool refuse(const std::string& line);
};
