#pragma once

#include "cataloguenumbers.h"
#include "menucatalogues.h"
#include "numberedtreereader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The whole menu from the root, as one read of the tree gave it, for the readers that show all of it at
// once (velmora-cli's tree): each folder's items kept as numbers of identifiers each stored once, and
// named from the catalogues in place as the walk meets them. Reads no file itself.
class MenuTree {
public:
    // One line of the menu: an entry at its depth below the root (the root's own line at 0), named as
    // a listing names it; a folder met before is shown, not opened again. The views hold while the
    // tree and the catalogues do.
    struct Line {
        std::size_t depth = 0;
        std::string_view id;
        std::string_view name;
        int type = 0;
        bool shownAbove = false;

        bool isFolder() const { return type == RegistryEntry::kFolderType; }
    };

    // A tree that numbers every record of catalogues first, in listing order, each named by its first
    // record, the one a listing finds: an item's number then leads straight to its record, and the tree
    // keeps no copy of an identifier a catalogue holds. The catalogues' records must outlive the tree.
    explicit MenuTree(const MenuCatalogues& catalogues);

    // Reads the whole menu tree from in (readNumberedSections).
    void readTree(std::istream& in);

    // Walks the menu from the root (menuwalk), naming each item from the catalogues, and calls each
    // with every line in turn, the root's first.
    void walk(const std::function<void(const Line&)>& each) const;

private:
    // A folder's items: a stretch of items_.
    struct Stretch {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::size_t size() const { return end - begin; }
    };
    // The numbers of a folder's items, as the walk takes them.
    struct Items {
        const std::uint32_t* first;
        std::size_t count;
        std::size_t size() const { return count; }
        std::uint32_t operator[](std::size_t k) const { return first[k]; }
    };
    Items itemsOf(std::uint32_t folder) const;
    void addSections(const NumberedSections& sections);
    // The line of the item numbered id, at no depth yet.
    Line lineOf(std::uint32_t id) const;

    CatalogueNumbers ids_;
    std::vector<Stretch> stretchOf_; // by number; empty for an identifier with no section
    std::vector<std::uint32_t> items_;
};
