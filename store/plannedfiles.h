#pragma once

#include "durable/filestate.h"

#include <vector>

class MenuStore;

// The menu files a change was worked out on: the tree as it was read and each catalogue as it was
// loaded. A change worked out before the writers' lock may be made under it only while these are still
// the files there; otherwise it must be worked out again. Our writers replace a file rather than write
// it, so such a change gives the file another inode; the one write in place of ours, the UserRegistry
// append of mkdir and import, and any other program's write in place change its size or time.
class PlannedFiles {
public:
    PlannedFiles() = default;
    // tree: the state of the tree file that was read (safefile::readFile's); the catalogues as store
    // holds them now.
    PlannedFiles(const MenuStore& store, const safefile::FileState& tree);

    // Whether the tree at store's path is still the one read and each catalogue of store still holds
    // the file it held then (so the catalogues are to be refreshed first).
    bool stillThere(const MenuStore& store) const;

private:
    static std::vector<safefile::FileState> cataloguesOf(const MenuStore& store);

    safefile::FileState tree_;
    std::vector<safefile::FileState> catalogues_;
};
