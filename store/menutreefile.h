#pragma once

#include <functional>
#include <iosfwd>
#include <string>

class MenuStore;
struct TreeSectionView;

// The menu tree of a store as one file, for the operations that read it whole. Each fails with the
// same words: "cannot read the menu tree <path>" and why ("...: No such file or directory").

// Whether the store's menu tree can be opened for reading; false with why when not.
bool menuTreeOpens(const MenuStore& store, std::string& why);

// Opens the store's menu tree and hands read a stream over it; false with why when it cannot be read
// to its end (read is not called when it cannot be opened).
bool readMenuTree(const MenuStore& store, const std::function<void(std::istream&)>& read, std::string& why);

// Reads the store's menu tree once, without logging, handing each folder's section to each in the
// order of the file; false with why when it cannot be read to its end. For the store's own readers
// of the whole tree.
bool readMenuTreeSections(const MenuStore& store, const std::function<void(const TreeSectionView&)>& each,
                          std::string& why);
