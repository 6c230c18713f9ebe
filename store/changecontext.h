#pragma once

#include "history/menuversions.h"
#include "storeresult.h"

#include <functional>
#include <streambuf>
#include <string>

// New content for one of the menu files: a writer of all of it, or absent to remove the file.
struct NewContent {
    bool absent = false;
    std::function<bool(std::streambuf&)> write;
};

// What one change needs of the store it changes, and no more: where the menu files and the temporary
// folder are, the versions, how to load the catalogues again once the files are whole, and where its
// outcome goes. The store hands one to each change it makes; what it names outlives the change.
struct ChangeContext {
    std::string treePath;
    std::string registryPath;
    std::string tempDir;
    MenuVersions& versions;
    // Loads again each catalogue whose file changed since it was loaded.
    std::function<void()> refreshCatalogues;
    // Said once when the lock has kept the change waiting a while; may be empty.
    std::function<void(const std::string& lockedFolder)> onLockWait;
    // Logs line, keeps it as the operation's error with why, and returns false.
    std::function<bool(const std::string& line, StoreRefusal why)> refuse;
    // The operation's outcome: its error and refusal when it failed, the change's words when it did not.
    std::string& lastError;
    StoreRefusal& lastRefusal;
    std::string& lastChange;
};
