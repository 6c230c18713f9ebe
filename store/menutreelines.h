#pragma once

#include "format/menutree.h"

#include <functional>
#include <string>

class MenuStore;

// One line of the menu shown from the root: an entry at its depth below the root (the root itself at
// 0), named as the listings name it (one no catalogue knows under noDataName with type 0), and
// whether it is a folder met before on the walk, not opened again. Its views hold for the call only.
using MenuTreeLine = MenuTree::Line;

// The menu of store from the root as the menu walk meets it (depth first, each folder opened the
// first time it is met), the root first, handed to each line by line, from one read of the tree.
// False with why, and each not called, when the tree cannot be read to its end.
bool walkMenuTree(const MenuStore& store, const std::function<void(const MenuTreeLine&)>& each,
                  std::string& why);
