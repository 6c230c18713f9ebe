#pragma once

#include "menuentry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class MenuStore;

// The entries of a store's menu that bear a name a program was given for a folder, split by whether
// they are folders.
struct NamedEntries {
    std::vector<RegistryEntry> folders; // the folders that bear it
    std::vector<RegistryEntry> others;  // the records that bear it and are no folder
};

// The entries that bear name (MenuStore::entriesNamed: byte for byte, or as shownAs shows their
// bytes), folders and the others each in the order entriesNamed gives them. Reads no file.
NamedEntries entriesNamed(const MenuStore& store, const std::string& name,
                          const std::function<std::string(std::string_view)>& shownAs);

// A folder whose item line holds an entry: its identifier and the name it is known by (empty when no
// catalogue knows it).
struct Holder {
    std::string id;
    std::string name;
};

// For each of ids, the folders whose item line holds it, in the order of the tree file; from one
// read of the tree without logging. All empty when the tree cannot be opened; as far as it was read
// when it cannot be read to its end.
std::vector<std::vector<Holder>> holdersOf(const MenuStore& store, const std::vector<std::string>& ids);
