#pragma once

#include "treesections.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MenuStore;

// One thing a person would want mended: a short, stable kind word and its details, fields joined by
// tabs.
struct CheckFinding {
    std::string kind;
    std::string details;
};

// Looks at the whole menu tree and the four catalogues together. Identifiers resolve as the listings
// resolve them (the first catalogue that knows one decides its name and whether it is a folder); the
// root is a folder even when no catalogue knows it. Reads nothing itself and changes nothing.
class MenuCheck {
public:
    // Checks the tree given by sections against store's catalogues (store must outlive the check).
    MenuCheck(const MenuStore& store, std::vector<TreeSection> sections);

    // Every finding: the kinds in the order unlisted, twice-in-folder, in-several-folders, unknown,
    // unreachable, contains-itself, no-section; within a kind in the order of the tree file (unlisted:
    // in the order of the catalogues).
    std::vector<CheckFinding> findings();

private:
    void findUnlisted();
    void findTwiceInFolder();
    void findInSeveralFolders();
    void findUnknown();
    void findUnreachable();
    void findContainsItself();
    void findNoSection();

    // Every identifier that stands on the item line of a folder reachable from the root, and the root.
    void markReached();
    bool known(const std::string& id) const;
    bool isFolder(const std::string& id) const;
    std::string nameOf(const std::string& id) const;
    // The index of id's section in sections_, or npos when the tree has no header for it.
    std::size_t sectionOf(const std::string& id) const;
    // id and its name as two fields.
    std::string named(const std::string& id) const;
    void report(const char* kind, const std::string& details);

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    const MenuStore& store_;
    std::vector<TreeSection> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    std::unordered_set<std::string> reached_;
    std::vector<CheckFinding> findings_;
};
