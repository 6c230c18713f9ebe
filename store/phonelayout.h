#pragma once

#include <string>
#include <vector>

// Where one phone keeps its menu files. The models differ: the ROKR E2 and E6 keep the menu tree,
// UserRegistry and InstalledDB on the user flash, the E680 and the MotoMAGX phones (no /ezx_user) on
// the local flash, and some phones keep SysRegistry only among their preloaded applications. The
// layout is decided once, from what is on disk under the root, and everything of a change follows it:
// the catalogues, the tree, the writers' lock (on the tree's folder), the leftovers, the history.
//
// How it is decided, "is there" meaning that the name resolves, links followed, to something that is
// not a directory, and a folder "exists" when it resolves to a directory:
//   the am folder   /ezx_user/download/appwrite/am when its UserMenuTree is there, else
//                   /ezxlocal/download/appwrite/am when its UserMenuTree is there; with no tree in
//                   either, the first of the two that exists; with neither, the /ezx_user one, so a
//                   phone with no files is spoken of as it always was;
//   UserMenuTree, UserRegistry, InstalledDB   in the am folder;
//   the history     .velmora/history on the same flash as the am folder (/ezx_user or /ezxlocal), so
//                   nothing is ever made under /ezx_user on a phone that keeps its files elsewhere;
//   SysRegistry     /usr/SYSqtapp/am/SysRegistry when it is there, else
//                   /usr/data_resource/preloadapps/SysRegistry when that is, else the first;
//   CardRegistry    /mmc/mmca1/.system/java/CardRegistry on every model, on the memory card, whose
//                   folder is /mmc/mmca1 (absent on a phone without a card);
//   temporary files /tmp.
struct PhoneLayout {
    // One file or folder: where it is on the phone, and the path this process opens it by.
    struct Place {
        std::string onPhone; // absolute, as on the phone: "/ezx_user/download/appwrite/am/UserMenuTree"
        std::string path;    // onPhone under the root
    };

    std::string root; // put in front of every place; empty for the phone itself
    Place menuTree;
    Place userRegistry;
    Place installedDB;
    Place sysRegistry;
    Place cardRegistry;
    Place cardFolder; // where the memory card is mounted; not there on a phone without one
    Place tempDir;
    Place historyDir; // where versions live unless VELMORA_HISTORY names another folder
    // Every place the menu tree was looked for, in the order of looking; menuTree is one of them.
    std::vector<Place> menuTreePlaces;

    // The layout of the phone whose file system stands under root ("" for the phone itself; no
    // trailing "/").
    static PhoneLayout under(const std::string& root);
    // The layout under phoneRoot(): $VELMORA_ROOT, or the phone itself.
    static PhoneLayout current();

    // The two tests the layout is decided by: a file is there, a folder exists (see above).
    static bool fileIsThere(const std::string& path);
    static bool folderExists(const std::string& path);
};
