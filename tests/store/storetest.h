#pragma once

#include "durable/storelog.h"
#include "menustore.h"
#include "phonepaths.h"
#include "phonerecords.h"
#include "phoneroot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>

// A test on its own phone file system with the store's log captured.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() { setStoreLog(&log_); }
    ~StoreTest() override { setStoreLog(&std::cout); }

    // The log so far, and forget it.
    std::string takeLog() {
        std::string text = log_.str();
        log_.str({});
        return text;
    }
    // A store on the fixture's menu tree, with its start-up lines dropped from the log.
    std::unique_ptr<MenuStore> openStore() {
        auto store = std::make_unique<MenuStore>(phonePath(kMenuTreePath));
        takeLog();
        return store;
    }
    std::string tree() const { return root.read(kMenuTreePath); }
    // Catalogues that know U, V and W as applications (InstalledDB) and F and G as folders
    // (SysRegistry), for tests of what a change writes rather than of what the phone knows.
    void layCatalogues() const {
        root.write(kInstalledDBPath, registryRecord(U, "Clock", 2) + registryRecord(V, "Notes", 2) +
                                         registryRecord(W, "Sudoku", 2));
        root.write(kSysRegistryPath, registryRecord(F, "Games", 1) + registryRecord(G, "Tools", 1));
    }

    PhoneRoot root;

private:
    std::ostringstream log_;
};

// Sets an environment variable for as long as it lives, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A registry section with a name and a type line.
inline std::string section(const std::string& id, const std::string& name, int type) {
    return registryRecord(id, name, type);
}
