#include "menustore.h"

#include "durable/reallocation.h"

namespace {

// Where path really lies, links followed (on the way too) and without a slash at its end; empty when
// its folder does not exist, so nothing could be written there either.
std::string realPlace(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string dir, base;
    if (path.empty() || !safefile::realLocation(path, dir, base))
        return {};
    if (base.empty())
        return dir;
    return dir == "/" ? "/" + base : dir + "/" + base;
}

bool isWithin(const std::string& place, const std::string& folder) {
    if (folder == "/")
        return true;
    return place.size() > folder.size() && place.compare(0, folder.size(), folder) == 0 &&
           place[folder.size()] == '/';
}

} // namespace

bool MenuStore::ownsPath(const std::string& path, std::string& why) const {
    std::string place = realPlace(path);
    if (place.empty())
        return false;
    for (const PhoneFile& file : phoneFiles()) {
        if (realPlace(file.path) == place) {
            why = "it is the phone's " + std::string(file.catalogue ? file.name : "menu tree") + " (" +
                  file.path + ")";
            return true;
        }
    }
    std::string historyDir = realPlace(versions.dir());
    if (!historyDir.empty() && (place == historyDir || isWithin(place, historyDir))) {
        why = place == historyDir ? "it is the history folder " + versions.dir()
                                  : "it lies in the history folder " + versions.dir();
        return true;
    }
    // The writers' lock is an flock on this folder, and the phone's programs read it.
    std::string lockDir, treeBase;
    if (safefile::realLocation(menuTreePath, lockDir, treeBase) && place == lockDir) {
        why = "it is the folder that holds the menu tree (" + lockDir + ")";
        return true;
    }
    return false;
}
