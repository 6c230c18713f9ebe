/*
 * Decides where a phone's menu files lie by testing what exists under a root. under picks the am
 * folder first, because the tree, the two files beside it and the history follow from that choice;
 * current does the same for the configured root.
 */
#include "phonelayout.h"

#include "format/phonefiles.h"
#include "phonepaths.h"

#include <sys/stat.h>

namespace {

// The am folders in the order they are looked at, each with the flash it lies on.
struct AmFolder {
    const char* dir;
    const char* flash;
};
// The order is the preference: both searches take the first match, and the last resort is the
// first entry.
const AmFolder kAmFolders[] = {{kUserFlashAmDir, "/ezx_user"}, {kLocalFlashAmDir, "/ezxlocal"}};

// The search for a tree runs over both folders before mere existence counts, so a tree on the
// second flash wins over an empty folder on the first.
const AmFolder& chooseAmFolder(const std::string& root) {
    for (const AmFolder& folder : kAmFolders) {
        if (PhoneLayout::fileIsThere(root + folder.dir + "/" + phonefile::kMenuTree))
            return folder;
    }
    for (const AmFolder& folder : kAmFolders) {
        if (PhoneLayout::folderExists(root + folder.dir))
            return folder;
    }
    return kAmFolders[0];
}

} // namespace

bool PhoneLayout::fileIsThere(const std::string& path) {
    // A directory in a file's place holds nothing to read, so it does not keep a model's place.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A link that leads nowhere makes stat fail, and so counts as no folder.
bool PhoneLayout::folderExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PhoneLayout PhoneLayout::under(const std::string& root) {
    auto place = [&root](const std::string& onPhone) { return Place{onPhone, root + onPhone}; };
    PhoneLayout layout;
    layout.root = root;
    for (const AmFolder& folder : kAmFolders)
        layout.menuTreePlaces.push_back(place(std::string(folder.dir) + "/" + phonefile::kMenuTree));
    const AmFolder& am = chooseAmFolder(root);
    const std::string dir = am.dir;
    layout.menuTree = place(dir + "/" + phonefile::kMenuTree);
    layout.userRegistry = place(dir + "/" + phonefile::kUserRegistry);
    layout.installedDB = place(dir + "/" + phonefile::kInstalledDB);
    layout.historyDir = place(std::string(am.flash) + "/.velmora/history");
    // Both conditions are needed: with neither file there, the usual path stays the answer.
    bool preloadedOnly = !PhoneLayout::fileIsThere(root + kSysRegistryPath) &&
                         PhoneLayout::fileIsThere(root + kPreloadedSysRegistryPath);
    layout.sysRegistry = place(preloadedOnly ? kPreloadedSysRegistryPath : kSysRegistryPath);
    layout.cardRegistry = place(kCardRegistryPath);
    layout.cardFolder = place(kCardFolder);
    layout.tempDir = place(kTempDir);
    return layout;
}

PhoneLayout PhoneLayout::current() {
    return under(phoneRoot());
}
