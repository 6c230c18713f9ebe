#pragma once

#include "treesections.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
// root is a folder even when no catalogue knows it. Reads no file itself and changes nothing.
class MenuCheck {
public:
    // A check against store's catalogues, which must stay as they are while the check lives.
    explicit MenuCheck(const MenuStore& store);

    // Takes in one folder of the tree; folders come in the order of the file.
    void addSection(const TreeSection& section);

    // Every finding: the kinds in the order unlisted, twice-in-folder, in-several-folders, unknown,
    // unreachable, contains-itself, no-section; within a kind in the order of the tree file (unlisted:
    // in the order of the catalogues).
    std::vector<CheckFinding> findings();

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Every identifier met, resolved once.
    struct Node {
        std::string_view id;
        std::string name;
        std::size_t section = npos; // index in sections_, npos when the tree has no header for it
        bool known = false;
        bool folder = false;
        bool reached = false; // the root, or on the item line of a folder reachable from it
    };
    struct Section {
        std::size_t node;
        std::vector<std::size_t> items;
    };
    // Distinct items of a section in the order they first stand there, each with its positions.
    using Groups = std::vector<std::pair<std::size_t, std::vector<std::size_t>>>;

    // The node of id. lasting: id lives as long as the check (a catalogue's record), so it is not copied.
    std::size_t intern(const std::string& id, bool lasting = false);
    // The groups of section k's items for which keep is true.
    template <typename Keep> Groups groupsOf(std::size_t k, Keep keep);
    void markReached();

    void findUnlisted();
    void findTwiceInFolder();
    void findInSeveralFolders();
    void findUnknown();
    void findUnreachable();
    void findContainsItself();
    void findNoSection();

    // A node's identifier and name as two fields.
    std::string named(std::size_t node) const;
    void report(const char* kind, const std::string& details);

    const MenuStore& store_;
    std::unordered_map<std::string_view, std::size_t> nodeOf_;
    std::deque<std::string> ownIds_; // identifiers that no catalogue holds a lasting copy of
    std::vector<Node> nodes_;
    std::vector<Section> sections_;
    std::size_t root_;
    std::size_t catalogued_ = 0;     // nodes 0 .. catalogued_ - 1 came from the catalogues, in listing order
    std::vector<std::size_t> stamp_; // scratch for groupsOf: the last call that met a node
    std::vector<std::size_t> slot_;
    std::size_t stamps_ = 0;
    std::vector<CheckFinding> findings_;
};
